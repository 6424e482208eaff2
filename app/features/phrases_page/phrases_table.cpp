/*
 * Builds the script table out of ordinary widgets: a fixed header, then a row and a thin line for
 * each script, rebuilt from nothing by every setRows call. Each row keeps its own copy of its
 * script and emits the table's signals itself, so a listener connects once to the table and stays
 * connected when the rows are replaced. Start clicks, menu choices and finished drags leave as
 * signals; new content comes in only through setRows. Header and rows share one set of margins and
 * stretch factors, which keeps their columns aligned.
 */
#include "features/phrases_page/phrases_table.h"

#include "features/phrases_page/phrases_assets.h"
#include "widgets/elided_text_label.h"
#include "widgets/page_pieces.h"
#include "widgets/row_drag_reorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QToolButton>

namespace {
// Shares of the width, used by the header and by each row so that the cells line up. They add up
// to 9: in a table 976 wide, margins (40) and gaps (36) leave 900, which splits into 400, 200, 200
// and 100 as far as the cells' minimum widths allow.
constexpr int kColumnStretch[] = {4, 2, 2, 1};
constexpr int kRowHeight = 66;

// Installs the layout on the owner, which must not have one yet. Header and rows both come through
// here, because a different margin or spacing in one of them would shift its columns against the
// other.
QHBoxLayout *columns(QWidget *owner) {
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(12);
    return layout;
}

QLabel *headerLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #6B7280; font-weight: 600;"));
    return label;
}

QWidget *separator(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #EEF1F5;"));
    return line;
}
} // namespace

PhrasesTable::PhrasesTable(QWidget *parent)
    : QWidget(parent)
    , rowsLayout_(new QVBoxLayout)
    , drag_(new RowDragReorder(this)) {
    setObjectName(QStringLiteral("phrasesTable"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QWidget(this);
    header->setFixedHeight(48);
    QHBoxLayout *headerColumns = columns(header);
    const QString titles[] = {QStringLiteral("名称"), QStringLiteral("更新时间"),
                              QStringLiteral("操作"), QStringLiteral("更多")};
    // The bound, the titles, kColumnStretch and the cells added in the PhrasesRow constructor have
    // to agree, so a further column means a change in all four places.
    for (int i = 0; i < 4; ++i)
        headerColumns->addWidget(headerLabel(titles[i], header), kColumnStretch[i]);
    layout->addWidget(header);
    layout->addWidget(separator(this));
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // rowsLayout_ has no parent until this call hands it to the outer layout. The stretch added
    // after it takes the spare height, so that a few rows stay together at the top.
    layout->addLayout(rowsLayout_);
    layout->addStretch(1);
    connect(drag_, &RowDragReorder::moved, this, &PhrasesTable::moved);
}

// Deletes the old rows at once, so a pointer taken earlier from row() must not be used after this
// call. Each script adds two layout items, the row and its line: three scripts make six items, and
// an empty list leaves the header alone.
void PhrasesTable::setRows(const QList<WordItem> &rows) {
    // takeAt only detaches an item from the layout. Its widget is still a child of the table and
    // would stay on screen if it were not deleted as well.
    while (QLayoutItem *item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    QList<QWidget *> rowWidgets, handles;
    for (const WordItem &item : rows) {
        auto *row = new PhrasesRow(item, this);
        rows_.append(row);
        rowWidgets.append(row);
        handles.append(row->handle());
        rowsLayout_->addWidget(row);
        rowsLayout_->addWidget(separator(this));
    }
    // Both lists follow the order of the scripts, so the handle at an index belongs to the row at
    // the same index.
    drag_->setRows(rowWidgets, handles);
}

PhrasesRow::PhrasesRow(const WordItem &item, PhrasesTable *table)
    : QWidget(table)
    , item_(item)
    , table_(table) {
    setObjectName(QStringLiteral("phrasesRow"));
    setFixedHeight(kRowHeight);
    QHBoxLayout *layout = columns(this);

    auto *name = new QWidget(this);
    auto *nameLayout = new QHBoxLayout(name);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(8);
    auto *handle = new QLabel(name);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setPixmap(PhrasesAssets::icon(QStringLiteral("drag")).pixmap(20, 20));
    handle_ = handle;
    nameLayout->addWidget(handle);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    // Only the value 1 counts as pinned. openMenu applies the same test, which keeps the badge and
    // the wording of the menu entry in step.
    if (item.isTop == 1) {
        auto *badge = new QLabel(QStringLiteral("置顶"), name);
        badge->setObjectName(QStringLiteral("pinBadge"));
        badge->setStyleSheet(QStringLiteral("background: #FFF1E6; color: #F07C2B; border-radius:"
                                            " 4px; padding: 1px 6px; font-size: 12px;"));
        titleLine->addWidget(badge);
    }
    auto *title = new ElidedTextLabel(1, name);
    title->setObjectName(QStringLiteral("rowTitle"));
    title->setText(item.title);
    title->setColor(QColor(0x1F, 0x29, 0x37));
    titleLine->addWidget(title, 1);
    texts->addLayout(titleLine);
    auto *description = new ElidedTextLabel(2, name);
    description->setObjectName(QStringLiteral("rowDescription"));
    QFont small = description->font();
    small.setPixelSize(12);
    description->setFont(small);
    description->setColor(QColor(0x8C, 0x8C, 0x8C));
    description->setText(item.description);
    texts->addWidget(description);
    nameLayout->addLayout(texts, 1);
    layout->addWidget(name, kColumnStretch[0]);

    auto *updated =
        new QLabel(item.updateTime.isEmpty() ? QStringLiteral("--") : item.updateTime, this);
    // By default a QLabel guesses the format, and a time text that looked like markup would be
    // drawn as rich text.
    updated->setTextFormat(Qt::PlainText);
    updated->setStyleSheet(QStringLiteral("color: #6B7280;"));
    layout->addWidget(updated, kColumnStretch[1]);

    auto *pillCell = new QWidget(this);
    auto *pillLayout = new QHBoxLayout(pillCell);
    pillLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *pill = PagePieces::startPill(pillCell);
    pillLayout->addWidget(pill);
    pillLayout->addStretch(1);
    // The cast is not checked at run time: it relies on startPill returning a QPushButton.
    connect(static_cast<QPushButton *>(pill), &QPushButton::clicked, this, [this] {
        // The signal passes a reference. A receiver that calls setRows deletes this row and item_
        // with it, so the receivers are given a local copy that lasts until the emit returns.
        const WordItem item = item_;
        Q_EMIT table_->startRequested(item);
    });
    layout->addWidget(pillCell, kColumnStretch[2]);

    auto *more = new QToolButton(this);
    more->setObjectName(QStringLiteral("moreButton"));
    more->setIcon(PhrasesAssets::icon(QStringLiteral("more")));
    more->setToolTip(QStringLiteral("更多操作"));
    more->setAutoRaise(true);
    more->setCursor(Qt::PointingHandCursor);
    connect(more, &QToolButton::clicked, this, &PhrasesRow::openMenu);
    menuButton_ = more;
    auto *moreCell = new QWidget(this);
    auto *moreLayout = new QHBoxLayout(moreCell);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    moreLayout->addWidget(more);
    moreLayout->addStretch(1);
    layout->addWidget(moreCell, kColumnStretch[3]);
}

// Builds a new menu for each click, so the pin entry matches the current item. popup() returns at
// once, hence the menu lives on the heap and deletes itself on closing; as a child of the row it
// also goes when the row is deleted.
void PhrasesRow::openMenu() {
    auto *menu = new PhrasesRowMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("rowMenu"));
    const bool pinned = item_.isTop == 1;
    // Adds one entry that reports its action through the table, and returns it so that the caller
    // can mark it. The action is captured by value because the entry fires long after this helper
    // has returned.
    const auto add = [this, menu](const QString &icon, const QString &text,
                                  PhrasesMoreAction action) {
        QAction *entry = menu->addAction(PhrasesAssets::icon(icon), text);
        connect(entry, &QAction::triggered, this, [this, action] {
            const WordItem item = item_;
            Q_EMIT table_->actionRequested(item, action);
        });
        return entry;
    };
    // Pinning and unpinning send the same action; the isTop value of the item sent along tells the
    // receiver which one was meant.
    add(pinned ? QStringLiteral("pin_outline") : QStringLiteral("pin"),
        pinned ? QStringLiteral("取消置顶") : QStringLiteral("置顶"), PhrasesMoreAction::top);
    add(QStringLiteral("edit"), QStringLiteral("编辑"), PhrasesMoreAction::edit);
    menu->setDanger(
        add(QStringLiteral("delete"), QStringLiteral("删除"), PhrasesMoreAction::deleteWord));
    menu->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
}

PhrasesRowMenu::PhrasesRowMenu(QWidget *parent)
    : QMenu(parent) {
    setMinimumWidth(140);
    // The hovered or keyboard-chosen entry is tinted, its text keeps its colour.
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, QColor(0xF3, 0xF4, 0xF6));
    colours.setColor(QPalette::HighlightedText, QColor(0x33, 0x33, 0x33));
    colours.setColor(QPalette::Text, QColor(0x33, 0x33, 0x33));
    colours.setColor(QPalette::ButtonText, QColor(0x33, 0x33, 0x33));
    colours.setColor(QPalette::WindowText, QColor(0x33, 0x33, 0x33));
    setPalette(colours);
}

void PhrasesRowMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const {
    // The base class fills the option first, palette included; a colour set before this call could
    // be overwritten.
    QMenu::initStyleOption(option, action);
    if (action != danger_)
        return;
    const QColor red(0xE5, 0x39, 0x35);
    // Which role a style reads for the text depends on the style and on the entry's state,
    // HighlightedText being the one for a chosen entry. Setting all four keeps the entry red when
    // hovered, and only this entry's option is changed, not the menu's palette.
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::ButtonText, QPalette::WindowText, QPalette::HighlightedText})
        option->palette.setColor(role, red);
}
