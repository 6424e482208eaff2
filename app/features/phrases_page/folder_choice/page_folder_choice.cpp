/*
 * Shows the folders as a side sheet and reports the one the user picks. show() builds the dialog,
 * the card and the sheet and returns a future that completes when the dialog finishes. Inside the
 * sheet the vm holds the folders: taps, drags and menu actions go to it, and its changed signal
 * leads back to render(), which builds the rows anew. Add, rename and delete first ask in a
 * dialog, then call the vm and show a toast on success. Since render() deletes the row widgets,
 * callbacks that run later hold the folder or its id by value.
 */
#include "features/phrases_page/folder_choice/page_folder_choice.h"

#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "features/phrases_page/folder_choice/folder_name_dialog.h"
#include "features/phrases_page/folder_choice/page_folder_choice_vm.h"
#include "features/phrases_page/phrases_assets.h"
#include "features/phrases_page/phrases_table.h"
#include "features/phrases_page/phrases_view_parts.h"
#include "widgets/component_empty_page.h"
#include "widgets/elided_text_label.h"
#include "widgets/row_drag_reorder.h"
#include "widgets/side_sheet.h"
#include "widgets/tap_row.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

namespace {
constexpr int kSwingMs = 1000;
} // namespace

// Two lambdas share the picked folder: one stores it and closes the dialog, the other hands it
// over on finished. A dismissal stores nothing, so the future then yields none.
Future<std::optional<ModelFolder>> PageFolderChoice::show(QWidget *context) {
    auto *dialog = SideSheet::dialog(context, QStringLiteral("folder"));
    // Without a context the size falls back to 800 x 600, which gives a card of 360 x 588: the
    // width is capped at maxWidth, the height is 0.98 of 600.
    const QSize window = context ? context->window()->size() : QSize(800, 600);
    // The card clips the sheet while it slides in from the right edge.
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("folderSheetCard"));
    card->setFixedSize(qMin(maxWidth, window.width()), qRound(window.height() * heightShare));
    auto *sheet = new PageFolderChoice(card);
    QPropertyAnimation *slide = SideSheet::slideIn(sheet);
    dialog->setCard(card);
    Future<std::optional<ModelFolder>> answer;
    auto chosen = std::make_shared<std::optional<ModelFolder>>();
    // The folder is stored before accept(), because the finished handler below reads it and may
    // run inside that call.
    connect(sheet, &PageFolderChoice::chosen, dialog, [dialog, chosen](const ModelFolder &folder) {
        *chosen = folder;
        dialog->accept();
    });
    connect(dialog, &OverlayDialog::finished, dialog,
            [answer, chosen](int) { answer.complete(*chosen); });
    dialog->open();
    slide->start();
    return answer;
}

// The order of the members matters: rows_ and drag_ are built on list_, so list_ has to be
// declared before them. list_ starts without a parent and passes to the scroll area in
// setWidget().
PageFolderChoice::PageFolderChoice(QWidget *parent)
    : QWidget(parent)
    , vm_(new PageFolderChoiceVm(this))
    , add_(new QPushButton(QStringLiteral("新增文件夹"), this))
    , scroll_(new QScrollArea(this))
    , list_(new QWidget)
    , rows_(new QVBoxLayout(list_))
    , drag_(new RowDragReorder(list_))
    , empty_(new ComponentEmptyPage(QStringLiteral("暂无数据"), this)) {
    setObjectName(QStringLiteral("pageFolderChoice"));
    // A QWidget subclass paints its style sheet background only with this attribute; without it
    // the white ground and the rounded left corners would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#pageFolderChoice { background: white; border-top-left-radius:"
                       " 16px; border-bottom-left-radius: 16px; }"
                       "QPushButton#addFolder { border-radius: 16px; padding: 7px 16px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("选择文件夹"), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: #1F2937;"));
    bar->addWidget(title);
    bar->addStretch(1);
    add_->setObjectName(QStringLiteral("addFolder"));
    add_->setCursor(Qt::PointingHandCursor);
    bar->addWidget(add_);
    layout->addLayout(bar);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    // This stretch stays the last item of the layout: it keeps a few rows at the top, and render()
    // counts on it.
    rows_->addStretch(1);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                          " { background: white; }"));
    // Lets the list follow the viewport's width, so that the rows fill the sheet.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(list_);
    layout->addWidget(scroll_, 1);
    layout->addWidget(empty_, 0, Qt::AlignCenter);
    layout->addStretch(0);
    connect(add_, &QPushButton::clicked, this, &PageFolderChoice::addFolder);
    // The indexes go on unchanged. The vm counts the new one before the folder is taken out, so
    // moving the first row behind the second is reorder(0, 2).
    connect(drag_, &RowDragReorder::moved, this,
            [this](int from, int to) { vm_->reorder(from, to); });
    connect(vm_, &PageFolderChoiceVm::changed, this, &PageFolderChoice::render);
    // Nothing is loaded yet, so this first call shows the empty page. init() comes after the
    // changed connection, so that no signal of the load is missed.
    render();
    vm_->init();
    swingAddButton();
}

// The add button swings once when the sheet opens, so a first-time user finds it.
void PageFolderChoice::swingAddButton() {
    auto *swing = new QVariantAnimation(this);
    swing->setDuration(kSwingMs);
    swing->setStartValue(0.0);
    swing->setEndValue(1.0);
    swing->setEasingCurve(QEasingCurve::OutCubic);
    connect(swing, &QVariantAnimation::valueChanged, add_, [this](const QVariant &value) {
        const double t = value.toDouble();
        // Three full sine waves that fade to nothing. At t = 0.1 the offset is 6 * 0.9 * 0.95,
        // rounded to 5, a left margin of 5 px; at t = 0.2 it is -3, a right margin of 3 px. At t =
        // 1 both margins are 0, so the button ends where it belongs.
        const int offset = qRound(6 * (1.0 - t) * qSin(t * 6 * M_PI));
        add_->setStyleSheet(QStringLiteral("QPushButton#addFolder { border-radius: 16px;"
                                           " padding: 7px 16px; margin-left: %1px;"
                                           " margin-right: %2px; }")
                                .arg(qMax(0, offset))
                                .arg(qMax(0, -offset)));
    });
    swing->start(QAbstractAnimation::DeleteWhenStopped);
}

// Rebuilds the whole list from the vm. No row survives, so a pointer to a row must not be kept
// across a call.
void PageFolderChoice::render() {
    // Stops at one item, the stretch at the end. takeAt() only detaches the layout item, so the
    // row widget and the item are deleted separately.
    while (rows_->count() > 1) {
        QLayoutItem *item = rows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    QList<QWidget *> rows, handles;
    const QList<ModelFolder> &folders = vm_->folders();
    for (int i = 0; i < folders.size(); ++i) {
        QWidget *handle = nullptr;
        QWidget *row = buildRow(folders[i], &handle);
        // Inserting at i keeps the row ahead of the stretch, and rows[i], handles[i] and
        // folders[i] belong together.
        rows_->insertWidget(i, row);
        rows.append(row);
        handles.append(handle);
    }
    // Called with empty lists too, since the rows handed over the last time are deleted by now.
    drag_->setRows(rows, handles);
    scroll_->setVisible(!folders.isEmpty());
    empty_->setVisible(folders.isEmpty());
}

// Returns the finished row; `handle` receives its grip label for the drag helper and must not be
// null.
QWidget *PageFolderChoice::buildRow(const ModelFolder &folder, QWidget **handle) {
    // Compared by id, so the mark stays on the folder after a rename or a move.
    const bool selected = vm_->selected() && vm_->selected()->id == folder.id;
    auto *row = new TapRow(list_);
    row->setObjectName(QStringLiteral("folder_%1").arg(folder.id.value_or(0)));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setCursor(Qt::PointingHandCursor);
    row->setFixedHeight(52);
    // The selector uses the row's own name, such as folder_7 for id 7, so the background does not
    // spread to the labels inside. The name has to be set before this.
    row->setStyleSheet(selected
                           ? QStringLiteral("#%1 { background: rgba(36, 147, 147, 30);"
                                            " border-radius: 10px; }")
                                 .arg(row->objectName())
                           : QStringLiteral("#%1 { background: #F9FAFB; border-radius: 10px; }")
                                 .arg(row->objectName()));
    // Choosing rebuilds the rows, the clicked one included: it happens after the click.
    row->onTap = [this, folder] {
        // render() deletes rows at once, so selecting directly would destroy the row while its own
        // handler still runs. The queued call is dropped if the sheet is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, folder] {
                vm_->select(folder);
                Q_EMIT chosen(folder);
            },
            Qt::QueuedConnection);
    };
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 4, 0);
    layout->setSpacing(8);
    auto *grip = new QLabel(row);
    grip->setObjectName(QStringLiteral("dragHandle"));
    grip->setPixmap(PhrasesAssets::icon(QStringLiteral("drag")).pixmap(18, 18));
    *handle = grip;
    layout->addWidget(grip);
    auto *icon = new QLabel(row);
    icon->setPixmap(QIcon(PhrasesAssets::folderImagePath()).pixmap(22, 22));
    layout->addWidget(icon);
    auto *title = new ElidedTextLabel(1, row);
    title->setObjectName(QStringLiteral("folderTitle"));
    title->setText(folder.title);
    title->setColor(QColor(0x1F, 0x29, 0x37));
    // Only the title stretches, which pushes the count, the check and the menu button to the right
    // edge.
    layout->addWidget(title, 1);
    auto *count = new QLabel(QStringLiteral("(%1)").arg(folder.dialogueCount.value_or(0)), row);
    count->setStyleSheet(QStringLiteral("color: #8C8C8C;"));
    layout->addWidget(count);
    if (selected) {
        auto *check = new QLabel(row);
        check->setObjectName(QStringLiteral("selectedCheck"));
        check->setPixmap(PhrasesAssets::icon(QStringLiteral("check")).pixmap(18, 18));
        layout->addWidget(check);
    }
    auto *more = new QToolButton(row);
    more->setObjectName(QStringLiteral("folderMore"));
    more->setToolTip(QStringLiteral("更多"));
    more->setIcon(PhrasesAssets::icon(QStringLiteral("more")));
    more->setAutoRaise(true);
    connect(more, &QToolButton::clicked, this, [this, more, folder] {
        auto *menu = new PhrasesRowMenu(more);
        // popup() returns at once, so the menu has to free itself when it closes. As a child of
        // the button it also goes with the row if a render() comes first.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction *rename = menu->addAction(QStringLiteral("重命名"));
        rename->setData(QStringLiteral("edit"));
        QAction *remove =
            menu->addAction(PhrasesAssets::icon(QStringLiteral("delete")), QStringLiteral("删除"));
        remove->setData(QStringLiteral("delete"));
        menu->setDanger(remove);
        connect(rename, &QAction::triggered, this, [this, folder] { renameFolder(folder); });
        connect(remove, &QAction::triggered, this, [this, folder] { deleteFolder(folder); });
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
    layout->addWidget(more);
    return row;
}

// Cancelling ends this silently; a name of blanks only gets a toast and no request. Any other name
// goes on as typed, untrimmed. The new row comes through the vm's changed signal, not from here.
void PageFolderChoice::addFolder() {
    FolderNameDialog::ask(this, QStringLiteral("新增文件夹"))
        .then(this, [this](const Result<std::optional<QString>> &name) {
            if (!name.ok() || !name.value())
                return;
            if (name.value()->trimmed().isEmpty()) {
                ToastLayer::instance().showText(QStringLiteral("名称不能为空"));
                return;
            }
            vm_->addFolder(*name.value()).then(this, [](const Result<bool> &added) {
                if (added.ok() && added.value())
                    ToastLayer::instance().showText(QStringLiteral("新建成功"));
            });
        });
}

void PageFolderChoice::renameFolder(const ModelFolder &folder) {
    if (!folder.id)
        return;
    // Copied before the dialog opens: `folder` refers to the copy held by the menu action, which
    // may be gone when the answer arrives.
    const qint64 id = *folder.id;
    FolderNameDialog::ask(this, QStringLiteral("重命名文件夹"), folder.title)
        .then(this, [this, id](const Result<std::optional<QString>> &name) {
            if (!name.ok() || !name.value())
                return;
            if (name.value()->trimmed().isEmpty()) {
                ToastLayer::instance().showText(QStringLiteral("名称不能为空"));
                return;
            }
            vm_->renameFolder(id, *name.value()).then(this, [](const Result<bool> &renamed) {
                if (renamed.ok() && renamed.value())
                    ToastLayer::instance().showText(QStringLiteral("已重命名"));
            });
        });
}

// Needs two positive answers before the toast: the user's to the question and then the vm's. A
// failed dialog counts as a no, and a folder without an id is not asked about at all.
void PageFolderChoice::deleteFolder(const ModelFolder &folder) {
    if (!folder.id)
        return;
    const qint64 id = *folder.id;
    CustomDialogRequest request;
    request.content = PageFolderChoiceVm::deleteQuestion(folder);
    Tool::customDialog(this, request).then(this, [this, id](const Result<bool> &confirmed) {
        if (!confirmed.ok() || !confirmed.value())
            return;
        vm_->deleteFolder(id).then(this, [](const Result<bool> &deleted) {
            if (deleted.ok() && deleted.value())
                ToastLayer::instance().showText(QStringLiteral("已删除"));
        });
    });
}
