/*
 * Builds the screen of ready-made speeches and keeps it in step with its view model. The top bar
 * and the table frame are made once, while the rows are thrown away and rebuilt by render() on
 * each changed(). Input takes the other direction: the search field, its button and the page bar
 * call the view model, whose changed() brings the result back. Two row actions lead away from the
 * list, one through the mode picker to the board, the other to the edit dialog.
 */
#include "features/official_speech_page/official_speech_view.h"

#include "core/router/app_router.h"
#include "core/router/route_paths.h"
#include "features/official_speech_page/official_speech_vm.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "features/phrases_page/pickers/pick_prompter_mode.h"
#include "widgets/elided_text_label.h"
#include "widgets/page_pieces.h"
#include "widgets/pagination_bar.h"
#include "widgets/small_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Stretch factors shared by headerRow() and buildRow(); the columns line up only while both use
// the same ones. They add up to 9, so the name column has a weight of four ninths.
constexpr int nameStretch = 4;
constexpr int timeStretch = 2;
constexpr int actionStretch = 2;
constexpr int moreStretch = 1;
// The rows' text lines up with the script list's, whose rows start with a drag handle.
constexpr int handleIndent = 28;

QWidget *headerRow() {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("officialHeader"));
    row->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background to the row itself, so the labels inside do not inherit
    // the rule.
    row->setStyleSheet(QStringLiteral("#officialHeader { background: #F7F8FA; }"));
    auto *layout = new QHBoxLayout(row);
    // The left inset is 20 + 28 = 48 pixels, and buildRow() must use the same one to keep the
    // names under their heading.
    layout->setContentsMargins(20 + handleIndent, 12, 20, 12);
    const QString style = QStringLiteral("color: #86909C; font-size: 13px; font-weight: 600;");
    layout->addWidget(PagePieces::plainLabel(QStringLiteral("名称"), style), nameStretch);
    layout->addWidget(PagePieces::plainLabel(QStringLiteral("更新时间"), style), timeStretch);
    QLabel *action = PagePieces::plainLabel(QStringLiteral("操作"), style);
    action->setAlignment(Qt::AlignCenter);
    layout->addWidget(action, actionStretch);
    QLabel *more = PagePieces::plainLabel(QStringLiteral("更多"), style);
    more->setAlignment(Qt::AlignCenter);
    layout->addWidget(more, moreStretch);
    return row;
}

} // namespace

OfficialSpeechView::OfficialSpeechView(OfficialSpeechVm *vm, QWidget *parent)
    : QWidget(parent)
    , vm_(vm) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(buildTopBar());
    layout->addWidget(buildTable(), 1);
    connect(vm_, &OfficialSpeechVm::changed, this, &OfficialSpeechView::render);
    // The signal reports only later changes, so the present state is drawn here. This has to
    // follow buildTable(), which creates the rows layout, the stack and the page bar that render()
    // uses.
    render();
}

QWidget *OfficialSpeechView::buildTopBar() {
    QWidget *bar = PagePieces::whiteCard(QStringLiteral("officialTopBar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 12, 12, 12);
    layout->setSpacing(16);
    QLabel *title = PagePieces::plainLabel(
        vm_->title(), QStringLiteral("font-size: 18px; font-weight: 600; color: #1D2129;"));
    title->setObjectName(QStringLiteral("officialTitle"));
    layout->addWidget(title);
    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("officialSearch"));
    searchField_->setPlaceholderText(QStringLiteral("搜索话术关键词"));
    searchField_->setFixedHeight(36);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: #F7F8FA; border: none;"
                                               " border-radius: 18px; padding: 0 16px;"
                                               " font-size: 14px; }"));
    layout->addWidget(searchField_, 1);
    auto *go = new QPushButton(QStringLiteral("搜索"));
    go->setObjectName(QStringLiteral("officialSearchButton"));
    go->setCursor(Qt::PointingHandCursor);
    go->setFixedHeight(36);
    go->setStyleSheet(
        QStringLiteral("QPushButton { background: #249393; color: white; border: none;"
                       " border-radius: 18px; padding: 0 22px; font-size: 14px; }"));
    layout->addWidget(go);
    // Typing only updates the controller; no request goes out until Enter or the button calls
    // search(), which reads the text from there. The link is one-way: a text set on the controller
    // is not copied into the field.
    connect(searchField_, &QLineEdit::textChanged, vm_->searchController(),
            &TextController::setText);
    connect(searchField_, &QLineEdit::returnPressed, vm_, [this] { vm_->search(); });
    connect(go, &QPushButton::clicked, vm_, [this] { vm_->search(); });
    return bar;
}

QWidget *OfficialSpeechView::buildTable() {
    QWidget *card = PagePieces::whiteCard(QStringLiteral("officialTable"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(0);
    layout->addWidget(headerRow());
    body_ = new QStackedWidget;
    auto *spinnerBox = new QWidget;
    spinner_ = new SmallSpinner;
    (new QVBoxLayout(spinnerBox))->addWidget(spinner_, 0, Qt::AlignCenter);
    auto *rows = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    QScrollArea *scroll = PagePieces::rowsScrollArea(rows);
    // The order fixes the indexes that render() switches between: 0 is the spinner, 1 the rows.
    body_->addWidget(spinnerBox);
    body_->addWidget(scroll);
    layout->addWidget(body_, 1);
    pages_ = new PaginationBar;
    layout->addWidget(pages_);
    connect(pages_, &PaginationBar::onPageChanged, vm_, [this](int page) { vm_->loadPage(page); });
    return card;
}

void OfficialSpeechView::render() {
    // takeAt() only detaches an item, so the widget and its layout item are deleted separately.
    // The closing stretch has no widget, and deleting the null pointer does nothing. Rows die at
    // once, not later, so a handler of a row's own button must not directly trigger changed();
    // start() and saveToMyScripts() call nothing on the view model.
    while (QLayoutItem *item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<LiveWordItem> &speeches = vm_->speeches();
    for (qsizetype i = 0; i < speeches.size(); ++i) {
        // Lines go between rows only: three speeches give row, line, row, line, row.
        if (i > 0)
            rowsLayout_->addWidget(PagePieces::separatorLine());
        rowsLayout_->addWidget(buildRow(speeches[i]));
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    rowsLayout_->addStretch();
    // The spinner shows only while there is nothing else to show. Turning a page leaves the old
    // rows visible until the reply comes, and an empty result after loading shows an empty list.
    body_->setCurrentIndex(vm_->loading() && speeches.isEmpty() ? 0 : 1);
    // The page bar is given at least one page, even if the view model reports 0.
    pages_->setState(vm_->page(), std::max(vm_->lastPage(), 1), vm_->loading());
}

QWidget *OfficialSpeechView::buildRow(const LiveWordItem &speech) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("officialRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20 + handleIndent, 12, 20, 12);

    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    QLabel *title =
        PagePieces::plainLabel(speech.title, QStringLiteral("color: #1D2129; font-size: 14px;"));
    title->setObjectName(QStringLiteral("title"));
    names->addWidget(title);
    auto *description = new ElidedTextLabel(2);
    description->setText(speech.description);
    description->setColor(QColor(0x86, 0x90, 0x9C));
    QFont small = description->font();
    small.setPixelSize(12);
    description->setFont(small);
    description->setObjectName(QStringLiteral("description"));
    names->addWidget(description);
    layout->addLayout(names, nameStretch);

    QLabel *time = PagePieces::plainLabel(speech.updateTime.isEmpty() ? QStringLiteral("--")
                                                                      : speech.updateTime,
                                          QStringLiteral("color: #4E5969; font-size: 13px;"));
    layout->addWidget(time, timeStretch);

    QPushButton *pill = PagePieces::startPill();
    layout->addWidget(pill, actionStretch, Qt::AlignCenter);

    auto *more = new QToolButton;
    more->setObjectName(QStringLiteral("more"));
    more->setText(QStringLiteral("···"));
    more->setToolTip(QStringLiteral("更多操作"));
    more->setCursor(Qt::PointingHandCursor);
    more->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu straight away.
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(
        QStringLiteral("QToolButton { border: none; color: #4E5969; font-size: 16px; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"));
    // Owned by the button, so the menu goes with its row when render() rebuilds the list.
    auto *menu = new QMenu(more);
    QAction *save = menu->addAction(QStringLiteral("保存到我的台词"));
    more->setMenu(menu);
    layout->addWidget(more, moreStretch, Qt::AlignCenter);

    // The handlers keep a copy of the id because `speech` refers to an entry of the view model's
    // list, which the next load replaces. A speech without an id still gets its row, but both
    // actions do nothing.
    const std::optional<qint64> id = speech.id;
    connect(pill, &QPushButton::clicked, this, [this, id] {
        if (id)
            start(*id);
    });
    connect(save, &QAction::triggered, this, [this, id] {
        if (id)
            saveToMyScripts(*id);
    });
    return row;
}

void OfficialSpeechView::start(qint64 id) {
    // The picker answers later, when this view may already be gone, so the reply checks a guarded
    // pointer first. It also stops if the picker failed or yielded no mode.
    QPointer<OfficialSpeechView> self(this);
    pickPrompterMode(this).then(this, [self, id](const Result<std::optional<PrompterType>> &mode) {
        if (!self || !mode.ok() || !mode.value())
            return;
        appRouter().push(RoutePaths::boardWithIdAndMode(id, *mode.value(), true));
    });
}

void OfficialSpeechView::saveToMyScripts(qint64 id) {
    EditWordArgs args;
    args.id = id;
    // The id belongs to an official speech, not to one of the user's scripts, and the dialog is
    // told so.
    args.isOfficial = true;
    PageEditWord::show(this, args);
}
