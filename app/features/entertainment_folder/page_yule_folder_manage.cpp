/*
 * Builds the sheet in which categories are added, renamed and deleted, and opens it in a dialog at
 * the window's edge. The opening function sizes a card, puts the sheet in it and returns a future
 * that completes when the dialog finishes. The sheet keeps no categories itself: a button opens a
 * question, the answer goes to the view model, and the view model's changed signal makes render()
 * rebuild the body. The same rebuild happens when a resize crosses the width at which the two
 * panels go from stacked to side by side.
 */
#include "features/entertainment_folder/page_yule_folder_manage.h"

#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "features/entertainment_folder/category_icon.h"
#include "features/entertainment_folder/entertainment_assets.h"
#include "features/entertainment_folder/page_yule_folder_manage_vm.h"
#include "features/entertainment_folder/yule_category_name_dialog.h"
#include "widgets/component_empty_page.h"
#include "widgets/elided_text_label.h"
#include "widgets/page_pieces.h"
#include "widgets/side_sheet.h"
#include "widgets/small_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Created without a parent; the layout it is added to gives it one.
QWidget *verticalDivider() {
    auto *line = new QWidget;
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: #E5E7EB;"));
    return line;
}
} // namespace

// Accepts a null context, in which case sizes are worked out for a 1200 by 800 window and no
// opener is watched. The returned future carries no result: a caller learns of changes through
// onChanged, which the view model calls, not from the sheet closing.
Future<Unit> showYuleFolderManageSideSheet(QWidget *context, std::function<void()> onChanged) {
    auto *dialog = SideSheet::dialog(context, QStringLiteral("yule-folder-manage"));
    const QSize window = context ? context->window()->size() : QSize(1200, 800);
    // The card clips the sheet while it slides in from the right edge.
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("yuleFolderManageCard"));
    // The width is 42% of the window, held between 400 and 720. A window 1200 wide gives 504, one
    // 2000 wide would give 840 and is held to 720, and one 800 wide would give 336 and is raised
    // to 400.
    const int width = qBound(PageYuleFolderManage::minWidth,
                             qRound(window.width() * PageYuleFolderManage::widthShare),
                             PageYuleFolderManage::maxWidth);
    // The lower bound of 400 can exceed a very small window, so the window's width has the last
    // word: at 360 wide the card is 360. The height is 96% of the window, for example 768 of 800.
    card->setFixedSize(qMin(width, window.width()),
                       qRound(window.height() * PageYuleFolderManage::heightShare));
    // The close callback lives in the sheet and may run when the dialog is already gone. QPointer
    // turns null on destruction, so such a call does nothing.
    QPointer<OverlayDialog> guard(dialog);
    auto *sheet = new PageYuleFolderManage(
        [guard] {
            if (guard)
                guard->reject();
        },
        std::move(onChanged), card);
    QPropertyAnimation *slide = SideSheet::slideIn(sheet);
    dialog->setCard(card);
    // The opener going away (a sign-out elsewhere) takes the sheet with it.
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, &OverlayDialog::reject);
    Future<Unit> closed;
    // The result code is ignored, so the future completes in the same way whichever path ended the
    // dialog.
    QObject::connect(dialog, &OverlayDialog::finished, dialog,
                     [closed](int) { closed.complete(Unit{}); });
    dialog->open();
    // Started after open(), so the movement runs while the dialog is on screen and none of it is
    // spent beforehand.
    slide->start();
    return closed;
}

// The view model is a child of the sheet and dies with it. Its messages go to the shared toast
// layer, and onChanged is handed on to it untouched; the sheet never calls that function itself.
PageYuleFolderManage::PageYuleFolderManage(std::function<void()> onClose,
                                           std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent)
    , vm_(new PageYuleFolderManageVm(
          [](const QString &text) { ToastLayer::instance().showText(text); }, std::move(onChanged),
          this))
    , add_(new QPushButton(QStringLiteral("新增分类"), this))
    , body_(new QWidget(this))
    , bodyLayout_(new QVBoxLayout(body_)) {
    setObjectName(QStringLiteral("pageYuleFolderManage"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this widget alone. Without it the background and rounded corners would
    // spread to the widgets inside, and only the left corners are rounded because the sheet sits
    // against the right edge.
    setStyleSheet(QStringLiteral("#pageYuleFolderManage { background: #F4F6FA;"
                                 " border-top-left-radius: 16px;"
                                 " border-bottom-left-radius: 16px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("manageHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#manageHeader { background: white;"
                                         " border-top-left-radius: 16px; }"));
    auto *bar = new QHBoxLayout(header);
    bar->setContentsMargins(12, 12, 16, 12);
    bar->setSpacing(8);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setIcon(EntertainmentAssets::icon(QStringLiteral("close")));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // onClose is moved into this slot, so the constructor must not use it further down.
    connect(close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    bar->addWidget(close);
    bar->addWidget(PagePieces::plainLabel(
        QStringLiteral("管理互动分类"),
        QStringLiteral("font-size: 17px; font-weight: 700; color: #1F2937;")));
    bar->addStretch(1);
    add_->setObjectName(QStringLiteral("addCategory"));
    add_->setIcon(EntertainmentAssets::icon(QStringLiteral("plus")));
    add_->setCursor(Qt::PointingHandCursor);
    add_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #249393; color: white; border: none; border-radius: 16px;"
        " padding: 7px 16px; font-size: 14px; }"
        "QPushButton:disabled { background: #A7D3D3; }"));
    connect(add_, &QPushButton::clicked, this, &PageYuleFolderManage::askAdd);
    bar->addWidget(add_);
    layout->addWidget(header);
    layout->addWidget(PagePieces::separatorLine());
    bodyLayout_->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(body_, 1);

    // Connected before refresh(), which emits changed() before it returns. The direct render()
    // gives the sheet a body first, and that signal then replaces it with the loading state.
    connect(vm_, &PageYuleFolderManageVm::changed, this, &PageYuleFolderManage::render);
    render();
    vm_->refresh();
}

// Rebuilds only when the limit of 560 is crossed: going from 500 to 540 leaves the body alone,
// while going from 550 to 560 swaps the stacked panels for the wide row. Rebuilding on every
// resize would throw away the scroll positions each time.
void PageYuleFolderManage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if ((width() >= wideFrom) != wide_)
        render();
}

// Replaces the whole body from the view model's state. wide_ is updated first because buildPanel()
// reads it to size its list, and resizeEvent() compares against it to decide whether a rebuild is
// due.
void PageYuleFolderManage::render() {
    wide_ = width() >= wideFrom;
    add_->setEnabled(!vm_->loading() && !vm_->busy());
    // The old body stays in bodyLayout_ until it is really deleted. Hiding it at once matters
    // because a layout gives no room to hidden widgets; otherwise old and new would briefly share
    // the space. content_ is a QPointer, so it never refers to a body that has been destroyed.
    if (content_) {
        content_->hide();
        content_->deleteLater(); // a row's own button may be what started this
    }
    // The spinner takes over only while both lists are empty. A reload after a change keeps the
    // present rows on screen, with the add button disabled.
    if (vm_->loading() && vm_->ownList().isEmpty() && vm_->systemList().isEmpty()) {
        auto *box = new QWidget(body_);
        (new QVBoxLayout(box))->addWidget(new SmallSpinner(28, box), 0, Qt::AlignCenter);
        content_ = box;
    } else if (wide_) {
        auto *row = new QWidget(body_);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(buildPanel(true), 1);
        layout->addWidget(verticalDivider());
        layout->addWidget(buildPanel(false), 1);
        content_ = row;
    } else {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(buildPanel(true));
        layout->addWidget(buildPanel(false));
        layout->addStretch(1);
        // Stacked panels can be taller than the sheet, so the column scrolls as a whole, and each
        // panel's own list scrolls inside it at a fixed height.
        QScrollArea *scroll = PagePieces::rowsScrollArea(column);
        scroll->setParent(body_);
        content_ = scroll;
    }
    // The name follows the width alone; the spinner box gets one of the two names as well.
    content_->setObjectName(wide_ ? QStringLiteral("manageWide") : QStringLiteral("manageStacked"));
    bodyLayout_->addWidget(content_);
}

// Builds one titled card with its list. own picks the texts, the source list and, through
// buildRow(), whether the rows get buttons.
QWidget *PageYuleFolderManage::buildPanel(bool own) {
    QWidget *panel =
        PagePieces::whiteCard(own ? QStringLiteral("ownPanel") : QStringLiteral("systemPanel"));
    // The selector is made from the panel's own object name, which limits the white rounded style
    // to the panel and keeps it off the labels and rows inside.
    panel->setStyleSheet(
        QStringLiteral("#%1 { background: white; border-radius: 14px; }").arg(panel->objectName()));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(PagePieces::plainLabel(
        own ? QStringLiteral("我的分类") : QStringLiteral("系统分类"),
        QStringLiteral("font-size: 15px; font-weight: 700; color: #1F2937;")));
    QLabel *subtitle = PagePieces::plainLabel(
        own ? QStringLiteral("可重命名、删除；列表与主界面「显示/隐藏」状态一致")
            : QStringLiteral("由平台配置，仅可查看"),
        QStringLiteral("font-size: 12px; color: #8A94A6;"));
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    layout->addWidget(PagePieces::separatorLine());
    const QList<FolderItem> &categories = own ? vm_->ownList() : vm_->systemList();
    QWidget *list = nullptr;
    // The stretches above and below hold the empty text in the middle of the list's height.
    if (categories.isEmpty()) {
        list = new QWidget;
        auto *box = new QVBoxLayout(list);
        box->addStretch(1);
        box->addWidget(new ComponentEmptyPage(own ? QStringLiteral("暂无自建互动分类")
                                                  : QStringLiteral("暂无系统分类")),
                       0, Qt::AlignCenter);
        box->addStretch(1);
    } else {
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 4, 0, 0);
        rowsLayout->setSpacing(8);
        for (const FolderItem &category : categories)
            rowsLayout->addWidget(buildRow(category, own));
        // Takes up the spare height, so a few rows stay at the top instead of spreading out.
        rowsLayout->addStretch(1);
        list = PagePieces::rowsScrollArea(rows);
    }
    list->setObjectName(own ? QStringLiteral("ownRows") : QStringLiteral("systemRows"));
    // Side by side, the list fills the height of the sheet through its stretch. In the stacked
    // column there is no such height to fill, so each list gets 320 pixels and longer content
    // scrolls within it.
    if (!wide_)
        list->setFixedHeight(stackedListHeight);
    layout->addWidget(list, 1);
    return panel;
}

QWidget *PageYuleFolderManage::buildRow(const FolderItem &category, bool editable) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("manageRow"));
    row->setFixedHeight(48);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new CategoryIcon(
        category.icon, {36, 8, CategoryIcon::Fallback::folder, CategoryIcon::Fallback::folder},
        row));
    auto *title = new ElidedTextLabel(1, row);
    title->setObjectName(QStringLiteral("categoryTitle"));
    title->setText(category.title);
    title->setColor(QColor(0x1F, 0x29, 0x37));
    layout->addWidget(title, 1);
    // Rows of system categories end here with a tag, before any button is made, so renaming and
    // deleting cannot be started from them.
    if (!editable) {
        QLabel *tag = PagePieces::plainLabel(QStringLiteral("系统"),
                                             QStringLiteral("background: #F2F3F5; color: #8A94A6;"
                                                            " border-radius: 4px; padding: 2px 6px;"
                                                            " font-size: 11px;"));
        tag->setObjectName(QStringLiteral("systemTag"));
        tag->setFixedHeight(20);
        layout->addWidget(tag, 0, Qt::AlignVCenter);
        return row;
    }
    auto *rename = new QPushButton(QStringLiteral("重命名"), row);
    rename->setObjectName(QStringLiteral("renameCategory"));
    rename->setCursor(Qt::PointingHandCursor);
    rename->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #249393; border: 1px solid #249393;"
                       " border-radius: 14px; padding: 4px 12px; font-size: 13px; }"));
    // The slot keeps its own copy of the category. The view model clears and refills its lists on
    // a reload, so a reference into them could dangle by the time of the click.
    connect(rename, &QPushButton::clicked, this, [this, category] { askRename(category); });
    layout->addWidget(rename);
    auto *remove = new QPushButton(QStringLiteral("删除"), row);
    remove->setObjectName(QStringLiteral("deleteCategory"));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #E53935;"
                                         " border: none; padding: 4px 8px; font-size: 13px; }"));
    connect(remove, &QPushButton::clicked, this, [this, category] { askDelete(category); });
    layout->addWidget(remove);
    return row;
}

// An answer without a name sends nothing. A name that is present but blank is passed on, since
// addCategory() cleans it and reports an empty one.
void PageYuleFolderManage::askAdd() {
    YuleCategoryNameDialog::ask(this, {QStringLiteral("新增互动分类"), QString(),
                                       QStringLiteral("建议 3 个字以内"), QStringLiteral("确定")})
        .then(this, [this](const Result<std::optional<QString>> &name) {
            if (name.ok() && name.value())
                vm_->addCategory(*name.value());
        });
}

// Only the id is carried into the answer. The category belongs to the row's click slot, and a
// rebuild while the question is open can delete that row, so the reference must not be used once
// the name arrives. A category without an id sends nothing.
void PageYuleFolderManage::askRename(const FolderItem &category) {
    const std::optional<qint64> id = category.id;
    YuleCategoryNameDialog::ask(this, {QStringLiteral("重命名分类"), category.title,
                                       QStringLiteral("输入新的分类名称"), QStringLiteral("保存")})
        .then(this, [this, id](const Result<std::optional<QString>> &name) {
            if (name.ok() && name.value() && id)
                vm_->renameCategory(*id, *name.value());
        });
}

// Without an id there is nothing to delete, so the question is not even asked. The id is copied
// out for the same reason as in askRename(), and only a confirmed answer reaches the view model.
void PageYuleFolderManage::askDelete(const FolderItem &category) {
    if (!category.id)
        return;
    const qint64 id = *category.id;
    Tool::customDialog(this).then(this, [this, id](const Result<bool> &confirmed) {
        if (confirmed.ok() && confirmed.value())
            vm_->deleteCategory(id);
    });
}
