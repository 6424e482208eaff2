/*
 * Builds a panel with two category lists, a shown one that can be reordered by dragging and a
 * hidden one that folds away. The view model holds the data: buttons, row taps and drags call it,
 * and its changed signal leads to render(), which rebuilds the rows only if their signature
 * differs. Rebuilding the shown rows also refills rowKeys_, used to scroll to a row, and
 * dragPositions_, which maps a row to its index in the model's list. Both layouts need their
 * trailing stretch before the first render(), which ends the constructor.
 */
#include "features/entertainment_folder/entertainment_category_panel.h"

#include "features/entertainment_folder/category_icon.h"
#include "features/entertainment_folder/entertainment_assets.h"
#include "features/entertainment_folder/entertainment_folder_vm.h"
#include "features/entertainment_folder/entertainment_hidden_category_row.h"
#include "widgets/elided_text_label.h"
#include "widgets/page_pieces.h"
#include "widgets/row_drag_reorder.h"
#include "widgets/small_spinner.h"
#include "widgets/tap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *iconButton(const QString &icon, const QString &tip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(EntertainmentAssets::icon(icon));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Rows go away after the event that replaced them: a row's own button may be what started it.
void clearRows(QVBoxLayout *layout, int keep) {
    // Items are taken from the front, so the last `keep` ones stay. With three rows and the
    // trailing stretch, keep = 1 removes the three rows and leaves the stretch.
    while (layout->count() > keep) {
        QLayoutItem *item = layout->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden now and does not show
            // beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() gives the layout item to the caller; deleting it does not delete the widget.
        delete item;
    }
}
} // namespace

EntertainmentCategoryPanel::EntertainmentCategoryPanel(EntertainmentFolderVm *vm, QWidget *parent)
    : QWidget(parent)
    , vm_(vm)
    , shownStack_(new QStackedWidget(this))
    , shownScroll_(nullptr)
    , shownList_(new QWidget)
    , shownLayout_(new QVBoxLayout(shownList_))
    , drag_(new RowDragReorder(shownList_))
    , hiddenToggle_(new QToolButton(this))
    , hiddenScroll_(nullptr)
    , hiddenList_(new QWidget)
    , hiddenLayout_(new QVBoxLayout(hiddenList_)) {
    setObjectName(QStringLiteral("categoryCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#categoryCard { background: white; border-radius: 12px; }"));
    setMaximumWidth(maxWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    header->addWidget(PagePieces::plainLabel(
        QStringLiteral("(1)显示的分类"),
        QStringLiteral("font-size: 16px; font-weight: 700; color: #1F2937;")));
    header->addStretch(1);
    QToolButton *refresh = iconButton(QStringLiteral("refresh"), QStringLiteral("刷新"), this);
    refresh->setObjectName(QStringLiteral("refreshCategories"));
    connect(refresh, &QToolButton::clicked, vm_, [this] { vm_->getCateList(); });
    header->addWidget(refresh);
    auto *manage = new QPushButton(QStringLiteral("管理分类"), this);
    manage->setObjectName(QStringLiteral("manageCategories"));
    manage->setCursor(Qt::PointingHandCursor);
    manage->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #249393;"
                                         " border: none; font-size: 13px; padding: 4px; }"));
    connect(manage, &QPushButton::clicked, this, &EntertainmentCategoryPanel::manageRequested);
    header->addWidget(manage);
    layout->addLayout(header);

    auto *spinnerBox = new QWidget(shownStack_);
    (new QVBoxLayout(spinnerBox))->addWidget(new SmallSpinner(28, spinnerBox), 0, Qt::AlignCenter);
    shownLayout_->setContentsMargins(0, 0, 0, 0);
    shownLayout_->setSpacing(rowSpacing);
    // Pushes the rows to the top. It is also the one item clearRows() keeps, and new rows are
    // inserted in front of it.
    shownLayout_->addStretch(1);
    shownScroll_ = PagePieces::rowsScrollArea(shownList_);
    shownScroll_->setObjectName(QStringLiteral("shownCategories"));
    // The order of these two calls fixes the page numbers render() uses: 0 for the spinner, 1 for
    // the list.
    shownStack_->addWidget(spinnerBox);
    shownStack_->addWidget(shownScroll_);
    layout->addWidget(shownStack_, 1);

    hiddenToggle_->setObjectName(QStringLiteral("hiddenToggle"));
    hiddenToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    hiddenToggle_->setIconSize(QSize(16, 16));
    hiddenToggle_->setCursor(Qt::PointingHandCursor);
    hiddenToggle_->setAutoRaise(true);
    hiddenToggle_->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; color: #4E5969; font-size: 14px; font-weight: 600; }"));
    // hiddenOpen_ is part of the signature, so this render() does rebuild the rows.
    connect(hiddenToggle_, &QToolButton::clicked, this, [this] {
        hiddenOpen_ = !hiddenOpen_;
        render();
    });
    layout->addWidget(hiddenToggle_, 0, Qt::AlignLeft);
    hiddenLayout_->setContentsMargins(0, 0, 0, 0);
    hiddenLayout_->setSpacing(rowSpacing);
    hiddenLayout_->addStretch(1);
    hiddenScroll_ = PagePieces::rowsScrollArea(hiddenList_);
    hiddenScroll_->setObjectName(QStringLiteral("hiddenCategories"));
    layout->addWidget(hiddenScroll_);

    // `from` and `to` count the rows on screen, which leave out categories without id, while the
    // model counts them all. If the second of four categories has no id, dragPositions_ is {0, 2,
    // 3}: a move from 0 to 2 is passed on as 0 to 3, and a target past the last row becomes the
    // list's size, 4.
    connect(drag_, &RowDragReorder::moved, this, [this](int from, int to) {
        if (from < 0 || from >= dragPositions_.size())
            return;
        const int size = vm_->showCategories() ? int(vm_->showCategories()->size()) : 0;
        const int target = to < dragPositions_.size() ? dragPositions_[to] : size;
        vm_->reorderShowList(dragPositions_[from], target);
    });
    connect(vm_, &EntertainmentFolderVm::changed, this, &EntertainmentCategoryPanel::render);
    render();
}

// The rows are built again only when what they show changed, not for every load of lines.
void EntertainmentCategoryPanel::render() {
    // Only a list without a value shows the spinner; an empty list is a value and shows the empty
    // list page.
    shownStack_->setCurrentIndex(vm_->showCategories() ? 1 : 0);
    const QString signature = rowsSignature();
    if (signature == shownSignature_)
        return;
    // Stored before the rows are built, so a nested call for the same state returns at once.
    shownSignature_ = signature;
    renderShown();
    renderHidden();
}

// Joins everything the rows are drawn from: the selected id, the open state, and the id, title and
// icon of each category in order. Anything more that a row comes to show must be added here, or a
// change to it alone will not rebuild the rows. The control character as separator keeps
// neighbouring texts apart, so "ab", "c" differs from "a", "bc".
QString EntertainmentCategoryPanel::rowsSignature() const {
    QStringList parts;
    const std::optional<FolderItem> &selected = vm_->selectedCategory();
    parts.append(selected && selected->id ? QString::number(*selected->id) : QString());
    parts.append(hiddenOpen_ ? QStringLiteral("open") : QStringLiteral("closed"));
    for (const std::optional<QList<FolderItem>> *list :
         {&vm_->showCategories(), &vm_->hiddenCategories()}) {
        // The marker tells an absent list from an empty one and also shows where the second list
        // begins, so a category that moves from shown to hidden changes the signature.
        parts.append(list->has_value() ? QStringLiteral("list") : QStringLiteral("none"));
        for (const FolderItem &category : list->value_or(QList<FolderItem>()))
            parts << QString::number(category.id.value_or(-1)) << category.title << category.icon;
    }
    return parts.join(QChar(0x1F));
}

void EntertainmentCategoryPanel::renderShown() {
    clearRows(shownLayout_, 1);
    // rowKeys_ holds plain pointers, so it is emptied in the same pass that sends the old rows to
    // deletion.
    rowKeys_.clear();
    dragPositions_.clear();
    QList<QWidget *> rows, grips;
    const QList<FolderItem> shown = vm_->showCategories().value_or(QList<FolderItem>());
    const std::optional<FolderItem> &selected = vm_->selectedCategory();
    for (int i = 0; i < shown.size(); ++i) {
        if (!shown[i].id)
            continue; // nothing to select, hide or move
        QWidget *grip = nullptr;
        // The id has a value here, so a selected category without id compares unequal and no row
        // is marked.
        QWidget *row = buildShownRow(shown[i], selected && selected->id == shown[i].id, &grip);
        shownLayout_->insertWidget(shownLayout_->count() - 1, row);
        rowKeys_.insert(*shown[i].id, row);
        // Keeps the index in the model's list, not the row number; the two drift apart after a
        // skipped category.
        dragPositions_.append(i);
        rows.append(row);
        grips.append(grip);
    }
    // Rows and grips go over in the order of dragPositions_, because the indexes reported by
    // moved() are looked up there.
    drag_->setRows(rows, grips);
}

// The category must have an id, which is dereferenced for the object name; renderShown() sees to
// that. The drag handle goes back through `grip`, which must not be null.
QWidget *EntertainmentCategoryPanel::buildShownRow(const FolderItem &category, bool selected,
                                                   QWidget **grip) {
    auto *row = new TapRow(shownList_);
    // The name serves as the style sheet's selector: for id 12 the rule is "#shownCategory_12", so
    // the background applies to the row and not to the labels inside it.
    row->setObjectName(QStringLiteral("shownCategory_%1").arg(*category.id));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setCursor(Qt::PointingHandCursor);
    row->setFixedHeight(44);
    row->setStyleSheet(selected ? QStringLiteral("#%1 { background: rgba(36, 147, 147, 26);"
                                                 " border-radius: 10px; }")
                                      .arg(row->objectName())
                                : QStringLiteral("#%1 { background: #F7F8FA; border-radius:"
                                                 " 10px; }")
                                      .arg(row->objectName()));
    // The row keeps its own copy of the category, since the list it was built from is a local of
    // renderShown().
    row->onTap = [this, category] { vm_->selectCategory(category); };
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    auto *handle = new QLabel(row);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setPixmap(EntertainmentAssets::icon(QStringLiteral("grip")).pixmap(18, 18));
    handle->setCursor(Qt::OpenHandCursor);
    *grip = handle;
    layout->addWidget(handle);
    layout->addWidget(new CategoryIcon(category.icon, {}, row));
    auto *title = new ElidedTextLabel(1, row);
    title->setObjectName(QStringLiteral("categoryTitle"));
    title->setText(category.title);
    title->setColor(selected ? QColor(0x24, 0x93, 0x93) : QColor(0x1F, 0x29, 0x37));
    layout->addWidget(title, 1);
    QToolButton *hide = iconButton(QStringLiteral("hide"), QStringLiteral("隐藏该分类"), row);
    hide->setObjectName(QStringLiteral("hideCategory"));
    connect(hide, &QToolButton::clicked, this, [this, category] { vm_->removeFolder(category); });
    layout->addWidget(hide);
    return row;
}

// About a third of the window's height within limits: 800 gives 256, while 400 would give 128 and
// is raised to 160, and 1500 would give 480 and is cut to 400.
int EntertainmentCategoryPanel::listHeightForHidden() const {
    const int windowHeight = window() ? window()->height() : 800;
    return qBound(160, qRound(windowHeight * 0.32), 400);
}

void EntertainmentCategoryPanel::renderHidden() {
    const QList<FolderItem> hidden = vm_->hiddenCategories().value_or(QList<FolderItem>());
    hiddenToggle_->setVisible(!hidden.isEmpty());
    hiddenToggle_->setText(QStringLiteral("(2)隐藏的分类（%1）").arg(hidden.size()));
    hiddenToggle_->setIcon(EntertainmentAssets::icon(hiddenOpen_ ? QStringLiteral("arrow_down")
                                                                 : QStringLiteral("chevron")));
    // An empty list is hidden without touching hiddenOpen_, so it comes back open or folded as the
    // user left it.
    hiddenScroll_->setVisible(!hidden.isEmpty() && hiddenOpen_);
    hiddenScroll_->setFixedHeight(listHeightForHidden());
    clearRows(hiddenLayout_, 1);
    const std::optional<FolderItem> &selected = vm_->selectedCategory();
    for (const FolderItem &category : hidden) {
        // Unlike the shown list, this one also builds rows for categories without id. The test of
        // category.id keeps such a row from being marked, because two empty optionals compare
        // equal.
        auto *row = new EntertainmentHiddenCategoryRow(
            category, [this, category] { showAgain(category); },
            [this, category] { vm_->selectCategory(category); },
            selected && category.id && selected->id == category.id, hiddenList_);
        hiddenLayout_->insertWidget(hiddenLayout_->count() - 1, row);
    }
}

// Scrolls to the category's row once the model reports success. The reply may come late, so the
// panel is checked again for being alive and visible, and only the id is kept for the search.
void EntertainmentCategoryPanel::showAgain(const FolderItem &category) {
    QPointer<EntertainmentCategoryPanel> self(this);
    const std::optional<qint64> id = category.id;
    vm_->addFolder(category).then(this, [self, id](const Result<Unit> &done) {
        if (self && done.ok() && id && self->isVisible())
            self->revealShownRow(*id, 0);
    });
}

// The row appears once the list has been laid out again; it is looked for over a few rounds
// of the event loop, then scrolled to the bottom of the list.
void EntertainmentCategoryPanel::revealShownRow(qint64 id, int tries) {
    // `tries` starts at 0 and grows with each queued look that finds no usable row, so the search
    // ends after revealTries looks even if the row never appears.
    if (tries >= revealTries || !isVisible())
        return;
    QPointer<EntertainmentCategoryPanel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, id, tries] {
            if (!self || !self->isVisible())
                return;
            QScrollBar *bar = self->shownScroll_->verticalScrollBar();
            QWidget *row = self->rowKeys_.value(id);
            // A row that exists but has no height has not been laid out, and its position would be
            // meaningless.
            if (!row || !row->isVisible() || row->height() <= 0) {
                self->revealShownRow(id, tries + 1);
                return;
            }
            // Applies pending layout changes now, so that the position read next is the final one.
            self->shownList_->layout()->activate();
            const int rowBottom = row->mapTo(self->shownList_, QPoint(0, row->height())).y();
            // The scroll value at which the row's bottom meets the viewport's lower edge: a row
            // ending at 500 in a 300 px viewport gives 200, and one ending at 100 gives -200,
            // which is raised to the minimum.
            const int target =
                qBound(bar->minimum(), rowBottom - self->shownScroll_->viewport()->height(),
                       bar->maximum());
            // Belongs to the scroll bar and deletes itself when it stops, so nothing here has to
            // keep it.
            auto *scroll = new QPropertyAnimation(bar, "value", bar);
            scroll->setDuration(revealMs);
            scroll->setEasingCurve(QEasingCurve::Linear);
            scroll->setStartValue(bar->value());
            // The list only ever moves down: with the bar at 250 and a target of 200 it stays at
            // 250.
            scroll->setEndValue(qMax(target, bar->value()));
            scroll->start(QAbstractAnimation::DeleteWhenStopped);
        },
        Qt::QueuedConnection);
}
