/*
 * Draws the two bars around the script table, the folder filter above and the pager below. Both
 * only show what setState last gave them and report clicks as signals: choosing a folder or a page
 * changes nothing here until the owner answers with a new setState. The filter bar updates its
 * buttons in place and builds its menu when it is opened, while the pager deletes and recreates
 * its number buttons on each change.
 */
#include "features/phrases_page/phrases_view_parts.h"

#include "core/utils/plain_text.h"
#include "features/phrases_page/phrases_assets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {
constexpr int kMenuTitleWidth = 220;

// render() disables the button of the current page as well. Its style therefore has no disabled
// rule, so it stays white on its filled background instead of turning grey like the others.
QString pageButtonStyle(bool current) {
    return current ? QStringLiteral("QToolButton { background: #249393; color: white; border: none;"
                                    " border-radius: 6px; min-width: 28px; min-height: 28px; }")
                   : QStringLiteral("QToolButton { background: white; color: #333333; border: 1px"
                                    " solid #E5E7EB; border-radius: 6px; min-width: 28px;"
                                    " min-height: 28px; }"
                                    "QToolButton:disabled { color: #BBBBBB; }");
}
} // namespace

PhrasesFilterBar::PhrasesFilterBar(QWidget *parent)
    : QWidget(parent)
    , folderButton_(new QToolButton(this))
    , refresh_(new QToolButton(this))
    , new_(new QPushButton(QStringLiteral("+ 新建台词"), this)) {
    setObjectName(QStringLiteral("phrasesFilterBar"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The rule
    // below selects by object name, so the white card is not passed on to the buttons inside.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#phrasesFilterBar { background: white; border-radius: 12px; }"));
    setFixedHeight(64);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(12);
    folderButton_->setObjectName(QStringLiteral("folderButton"));
    folderButton_->setToolTip(QStringLiteral("选择文件夹"));
    folderButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    folderButton_->setIcon(QIcon(PhrasesAssets::folderImagePath()));
    folderButton_->setIconSize(QSize(22, 22));
    folderButton_->setCursor(Qt::PointingHandCursor);
    folderButton_->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid #E5E7EB; border-radius: 8px;"
                       " padding: 6px 10px; background: #F9FAFB; color: #1F2937; }"));
    connect(folderButton_, &QToolButton::clicked, this, &PhrasesFilterBar::openFolderMenu);
    layout->addWidget(folderButton_);
    layout->addStretch(1);
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    refresh_->setToolTip(QStringLiteral("刷新列表（回到第 1 页）"));
    refresh_->setAutoRaise(true);
    refresh_->setIconSize(QSize(20, 20));
    refresh_->setCursor(Qt::PointingHandCursor);
    connect(refresh_, &QToolButton::clicked, this, &PhrasesFilterBar::refreshRequested);
    layout->addWidget(refresh_);
    new_->setObjectName(QStringLiteral("newScriptButton"));
    new_->setStyleSheet(QStringLiteral("QPushButton#newScriptButton { border-radius: 18px;"
                                       " padding: 8px 20px; font-weight: 600; }"));
    new_->setCursor(Qt::PointingHandCursor);
    connect(new_, &QPushButton::clicked, this, &PhrasesFilterBar::newRequested);
    layout->addWidget(new_);
    // Gives the folder button its first text and the refresh button its first icon, neither of
    // which is set above.
    setState({}, std::nullopt, false);
}

// Keeps copies, since openFolderMenu reads them at a later click. No selected folder shows as
// "全部".
void PhrasesFilterBar::setState(const QList<ModelFolder> &folders,
                                const std::optional<ModelFolder> &selected, bool loading) {
    folders_ = folders;
    selected_ = selected;
    const QString title = selected ? selected->title : QStringLiteral("全部");
    // A tool button reads "&" as a shortcut mark; the folder name shows as typed.
    folderButton_->setText(PlainText::mnemonicFree(folderButton_->fontMetrics().elidedText(
                               title, Qt::ElideRight, 240)) +
                           QStringLiteral("  ▾"));
    // While a load runs the button cannot be clicked, so it sends no second request; the icon
    // changes with it to show why.
    refresh_->setEnabled(!loading);
    refresh_->setIcon(
        PhrasesAssets::icon(loading ? QStringLiteral("spinner") : QStringLiteral("refresh")));
}

// The entries are exactly the folders of the last setState. None is added for "全部", so the owner
// has to include such a folder in the list if it is to be offered.
void PhrasesFilterBar::openFolderMenu() {
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("folderMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QIcon check = PhrasesAssets::icon(QStringLiteral("check"));
    for (const ModelFolder &folder : std::as_const(folders_)) {
        const QString title =
            menu->fontMetrics().elidedText(folder.title, Qt::ElideRight, kMenuTitleWidth);
        QAction *entry = menu->addAction(PlainText::mnemonicFree(title));
        // Compared by id alone, so the check mark stays with the folder even if its title differs
        // between the list and the selection.
        if (selected_ && selected_->id == folder.id)
            entry->setIcon(check);
        // The folder is captured by value: setState may replace folders_ while the menu is still
        // open, and a reference into the list would then dangle.
        connect(entry, &QAction::triggered, this, [this, folder] { Q_EMIT folderChosen(folder); });
    }
    menu->popup(folderButton_->mapToGlobal(QPoint(0, folderButton_->height() + 4)));
}

PhrasesPagination::PhrasesPagination(QWidget *parent)
    : QWidget(parent)
    , total_label_(new QLabel(this))
    , numbers_(new QHBoxLayout) {
    setObjectName(QStringLiteral("phrasesPagination"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    layout->addStretch(1);
    total_label_->setObjectName(QStringLiteral("totalLabel"));
    total_label_->setStyleSheet(QStringLiteral("color: #6B7280;"));
    layout->addWidget(total_label_);
    numbers_->setSpacing(6);
    layout->addLayout(numbers_);
    // Together with the stretch before the total label, this one keeps the label and the page
    // numbers centred.
    layout->addStretch(1);
    render();
}

void PhrasesPagination::setState(qint64 total, int pages, int current, bool loading) {
    total_ = total;
    // At least one page is kept so that the upper bound of the clamp below is never less than 0,
    // which std::clamp requires. With pages 0 and current 3 the result is one page, with index 0
    // as the current one.
    pages_ = qMax(1, pages);
    current_ = std::clamp(current, 0, pages_ - 1);
    loading_ = loading;
    render();
}

QString PhrasesPagination::totalText() const {
    return QStringLiteral("共 ") + QString::number(total_) + QStringLiteral(" 条台词");
}

// Recreates everything from the stored state, so the fields must be set before the call. Pointers
// to earlier page buttons are invalid afterwards.
void PhrasesPagination::render() {
    total_label_->setText(totalText());
    while (QLayoutItem *item = numbers_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // First, last, and two on each side of the current page; gaps in between.
    shown_.clear();
    // The loop counts pages from 1, as they are displayed, which leaves 0 free to mark a gap;
    // current_ counts from 0.
    const int current = current_ + 1;
    // With 20 pages and page 10 current, 1 is shown, 2 adds a gap, and 3 jumps to 7 so that the
    // loop goes on at 8. After 12, page 13 adds the second gap and 14 jumps to 19, giving 1, gap,
    // 8 to 12, gap, 20. The jumps never go backwards and keep the number of steps small however
    // many pages there are. A gap may stand for a single page: with page 5 current it hides only
    // page 2.
    for (int page = 1; page <= pages_; ++page) {
        if (page == 1 || page == pages_ || qAbs(page - current) <= 2)
            shown_.append(page);
        else if (!shown_.isEmpty() && shown_.last() != 0)
            shown_.append(0);
        else
            page = page < current ? current - 3 : pages_ - 1;
    }
    // Appends one button at the end of the row, so the order of the calls is the order on screen.
    // The index is the one sent by pageChosen, counted from 0.
    const auto button = [this](const QString &text, int index, bool enabled, bool isCurrent) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setEnabled(enabled);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(pageButtonStyle(isCurrent));
        connect(b, &QToolButton::clicked, this, [this, index] { Q_EMIT pageChosen(index); });
        numbers_->addWidget(b);
        return b;
    };
    // On the first page the index would be -1, but the button is disabled there and cannot send
    // it. The next button is held back on the last page in the same way.
    button(QStringLiteral("‹"), current_ - 1, !loading_ && current_ > 0, false)
        ->setObjectName(QStringLiteral("previousPage"));
    for (int page : std::as_const(shown_)) {
        if (page == 0) {
            auto *gap = new QLabel(QStringLiteral("…"), this);
            numbers_->addWidget(gap);
            continue;
        }
        // The displayed number is one more than the index sent: the button "3" sends 2. The
        // current page is disabled, so a click cannot ask for the page already shown.
        button(QString::number(page), page - 1, !loading_ && page - 1 != current_,
               page - 1 == current_)
            ->setObjectName(QStringLiteral("page%1").arg(page));
    }
    button(QStringLiteral("›"), current_ + 1, !loading_ && current_ < pages_ - 1, false)
        ->setObjectName(QStringLiteral("nextPage"));
}
