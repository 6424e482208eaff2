/*
 * Shows one page of the selected category's lines, from the system source or the user's own. The
 * view model holds all of that state; the chips, the refresh button and the page bar only call
 * into it, and its changed signal runs render(), which redraws everything from scratch. The
 * constructor builds the header, the chips, the stacked body and the page bar before it connects
 * that signal and renders once, because render() touches each of them. One widget of the stack is
 * visible at a time: a hint, a spinner, the rows or one of two empty texts.
 */
#include "features/entertainment_folder/entertainment_lines_panel.h"

#include "features/entertainment_folder/entertainment_assets.h"
#include "features/entertainment_folder/entertainment_folder_vm.h"
#include "widgets/component_empty_page.h"
#include "widgets/page_pieces.h"
#include "widgets/pagination_bar.h"
#include "widgets/small_spinner.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Each value is an index into body_, so the order here has to match the order of the addWidget()
// calls in the constructor. A page inserted in one place only would make render() show the wrong
// one.
enum Page { noCategory, loadingPage, rowsPage, emptySystemPage, emptyOwnPage };

QWidget *emptyView(const QString &text, QWidget *parent) {
    auto *box = new QWidget(parent);
    (new QVBoxLayout(box))->addWidget(new ComponentEmptyPage(text, box), 0, Qt::AlignCenter);
    return box;
}
} // namespace

EntertainmentDetailTabChip::EntertainmentDetailTabChip(const QString &label, const QString &icon,
                                                       QWidget *parent)
    : QPushButton(label, parent)
    , icon_(icon) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(34);
    setIconSize(QSize(16, 16));
    setSelected(false);
}

// Icon, style and shadow are all set for both states, so the call can be repeated or reversed
// freely. A selected chip takes the icon's "_accent" variant: "globe" becomes "globe_accent".
void EntertainmentDetailTabChip::setSelected(bool selected) {
    setIcon(EntertainmentAssets::icon(selected ? icon_ + QStringLiteral("_accent") : icon_));
    setStyleSheet(selected ? QStringLiteral("QPushButton { background: white; color: #1F2937;"
                                            " border: 1px solid #E5E7EB; border-radius: 8px;"
                                            " font-size: 14px; font-weight: 600; }")
                           : QStringLiteral("QPushButton { background: transparent;"
                                            " color: #4E5969; border: none; border-radius: 8px;"
                                            " font-size: 14px; }"));
    if (selected) {
        // A new effect is needed on each call because setGraphicsEffect() deletes the one
        // installed before. Keeping a shadow to reuse would leave a dangling pointer, and passing
        // nullptr below is what removes it.
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 1);
        shadow->setColor(QColor(0, 0, 0, 30));
        setGraphicsEffect(shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
}

EntertainmentLinesPanel::EntertainmentLinesPanel(EntertainmentFolderVm *vm,
                                                 EntertainmentContentCard::Actions actions,
                                                 QWidget *parent)
    : QWidget(parent)
    , vm_(vm)
    , actions_(std::move(actions))
    , title_(PagePieces::plainLabel(QString(), QStringLiteral("font-size: 16px; font-weight:"
                                                              " 700; color: #1F2937;")))
    , refresh_(new QToolButton(this))
    , body_(new QStackedWidget(this))
    , rows_(new QWidget)
    , rowsLayout_(new QVBoxLayout(rows_))
    , empty_(PagePieces::plainLabel(QStringLiteral("左侧选择一个分类"),
                                    QStringLiteral("color: #8A94A6; font-size: 14px;")))
    , pages_(new PaginationBar(this)) {
    setObjectName(QStringLiteral("linesCard"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // "#linesCard" selector keeps the white card style off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#linesCard { background: white; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    auto *header = new QHBoxLayout;
    title_->setObjectName(QStringLiteral("linesTitle"));
    // A label normally asks for the width of its whole text. A minimum of 1 lets a long title be
    // cut off instead of forcing the panel wider.
    title_->setMinimumWidth(1);
    header->addWidget(title_, 1);
    refresh_->setObjectName(QStringLiteral("refreshLines"));
    refresh_->setToolTip(QStringLiteral("刷新内容"));
    refresh_->setIcon(EntertainmentAssets::icon(QStringLiteral("refresh")));
    refresh_->setIconSize(QSize(18, 18));
    refresh_->setAutoRaise(true);
    refresh_->setCursor(Qt::PointingHandCursor);
    // The category is read at the click, not when connecting, so the button reloads whatever is
    // selected by then.
    connect(refresh_, &QToolButton::clicked, vm_, [this] {
        if (vm_->selectedCategory())
            vm_->reloadBothContent(*vm_->selectedCategory());
    });
    header->addWidget(refresh_);
    layout->addLayout(header);
    // Must come before render(), which uses both tabs_ and the chips created inside buildTabs().
    tabs_ = buildTabs();
    layout->addWidget(tabs_);
    layout->addWidget(PagePieces::separatorLine());

    auto *noCategoryBox = new QWidget(body_);
    (new QVBoxLayout(noCategoryBox))->addWidget(empty_, 0, Qt::AlignCenter);
    auto *spinnerBox = new QWidget(body_);
    (new QVBoxLayout(spinnerBox))->addWidget(new SmallSpinner(28, spinnerBox), 0, Qt::AlignCenter);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(10);
    QScrollArea *scroll = PagePieces::rowsScrollArea(rows_);
    scroll->setObjectName(QStringLiteral("lineRows"));
    // These five additions follow the order of the Page enum.
    body_->addWidget(noCategoryBox);
    body_->addWidget(spinnerBox);
    body_->addWidget(scroll);
    body_->addWidget(emptyView(QStringLiteral("暂无系统话术"), body_));
    body_->addWidget(emptyView(QStringLiteral("暂无自定义话术"), body_));
    layout->addWidget(body_, 1);
    layout->addWidget(pages_);
    // Segments count from 0 but the type passed to the view model counts from 1: the system
    // segment 0 loads type 1 and the own segment 1 loads type 2. Pages start at 1, so anything
    // lower is ignored.
    connect(pages_, &PaginationBar::onPageChanged, vm_, [this](int page) {
        if (page > 0 && vm_->selectedCategory())
            vm_->loadContentForType(*vm_->selectedCategory(), page, vm_->detailSegment() + 1);
    });
    connect(vm_, &EntertainmentFolderVm::changed, this, &EntertainmentLinesPanel::render);
    render();
}

QWidget *EntertainmentLinesPanel::buildTabs() {
    auto *tabs = new QWidget(this);
    tabs->setObjectName(QStringLiteral("sourceTabs"));
    tabs->setAttribute(Qt::WA_StyledBackground);
    tabs->setStyleSheet(
        QStringLiteral("#sourceTabs { background: #F2F3F5; border-radius: 10px; }"));
    auto *layout = new QHBoxLayout(tabs);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    systemChip_ =
        new EntertainmentDetailTabChip(QStringLiteral("系统"), QStringLiteral("globe"), tabs);
    systemChip_->setObjectName(QStringLiteral("systemTab"));
    ownChip_ =
        new EntertainmentDetailTabChip(QStringLiteral("我的"), QStringLiteral("pending"), tabs);
    ownChip_->setObjectName(QStringLiteral("ownTab"));
    layout->addWidget(systemChip_, 1);
    layout->addWidget(ownChip_, 1);
    connect(systemChip_, &QPushButton::clicked, vm_, [this] { vm_->setDetailSegment(0); });
    connect(ownChip_, &QPushButton::clicked, vm_, [this] { vm_->setDetailSegment(1); });
    return tabs;
}

// Collects the cards in display order straight from the layout, so there is no second list to keep
// in step with render(). The trailing stretch has no widget; the cast of its null pointer gives
// null and it is skipped.
QList<EntertainmentContentCard *> EntertainmentLinesPanel::cards() const {
    QList<EntertainmentContentCard *> found;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (auto *card = qobject_cast<EntertainmentContentCard *>(rowsLayout_->itemAt(i)->widget()))
            found.append(card);
    return found;
}

void EntertainmentLinesPanel::render() {
    const std::optional<FolderItem> &category = vm_->selectedCategory();
    // Cutting to 200 characters first bounds the work on a very long title; simplified() then
    // turns line breaks and runs of spaces into single spaces, which keeps the header to one line.
    title_->setText(category ? category->title.left(200).simplified()
                             : QStringLiteral("请选择分类"));
    refresh_->setEnabled(category.has_value());
    tabs_->setVisible(category.has_value());
    // Segment 0 means system and any other value means own. This one flag picks the lines, the
    // loading state, the page numbers and the empty text below, so they cannot come from different
    // sources.
    const bool system = vm_->detailSegment() == 0;
    systemChip_->setSelected(system);
    ownChip_->setSelected(!system);

    // Empties the layout, stretch included, before the new cards go in. Deleting a layout item
    // does not delete its widget, so the card is released separately. It is deleted later because
    // a click on that very card may have led here, and hidden now so that it is not seen until
    // then.
    while (QLayoutItem *item = rowsLayout_->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<ContentItem> &lines = system ? vm_->systemLines() : vm_->ownLines();
    const bool loading = system ? vm_->systemLoading() : vm_->ownLoading();
    // The old rows are already gone by this point, so without a category cards() returns an empty
    // list.
    if (!category) {
        body_->setCurrentIndex(noCategory);
        pages_->hide();
        return;
    }
    for (const ContentItem &line : lines)
        rowsLayout_->addWidget(new EntertainmentContentCard(line, system, category->id, actions_));
    rowsLayout_->addStretch(1);
    // Lines win over loading: a reload keeps the present cards on screen, and the spinner appears
    // only when there is nothing to show. The empty text needs both no lines and no load running.
    if (!lines.isEmpty()) {
        body_->setCurrentIndex(rowsPage);
    } else if (loading) {
        body_->setCurrentIndex(loadingPage);
    } else {
        body_->setCurrentIndex(system ? emptySystemPage : emptyOwnPage);
    }
    // The bar stays visible during a load with no lines yet, so it does not vanish and return when
    // a page is fetched.
    pages_->setVisible(!lines.isEmpty() || loading);
    const int page = system ? vm_->systemPage() : vm_->ownPage();
    const bool more = system ? vm_->systemHasMore() : vm_->ownHasMore();
    // Only whether more lines follow is known, not the number of pages, so the last page is given
    // as one past the current one. On page 3 with more to come the bar gets 3 of 4; without more
    // it gets 3 of 3.
    pages_->setState(page, more ? page + 1 : page, loading);
}
