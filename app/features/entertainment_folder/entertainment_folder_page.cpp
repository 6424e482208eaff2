/*
 * Assembles the folder page from a top bar, a category panel and a lines panel, the two panels
 * sharing one view model owned by the page. The children report back through callbacks and a
 * signal, and the page answers them with dialogs, the management sheet or a push to the board
 * route. Created, edited and copied lines end in reloadLines(), which loads the selected category
 * again. The page disposes the view model before its children are destroyed.
 */
#include "features/entertainment_folder/entertainment_folder_page.h"

#include "core/router/app_router.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "features/entertainment_folder/entertainment_assets.h"
#include "features/entertainment_folder/entertainment_category_panel.h"
#include "features/entertainment_folder/entertainment_folder_vm.h"
#include "features/entertainment_folder/entertainment_line_edit_dialog.h"
#include "features/entertainment_folder/entertainment_lines_panel.h"
#include "features/entertainment_folder/page_yule_folder_manage.h"
#include "features/phrases_page/pickers/pick_prompter_mode.h"
#include "widgets/page_pieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The button opens the editor in create mode; onCreated runs only when the editor answers with a
// successful true.
EntertainmentTopFilterBar::EntertainmentTopFilterBar(std::function<void()> onCreated,
                                                     QWidget *parent)
    : QWidget(parent)
    , create_(new QPushButton(QStringLiteral("新增娱乐台词"), this)) {
    setObjectName(QStringLiteral("entertainmentTopBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#entertainmentTopBar { background: white; border-radius: 12px; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 12, 12, 12);
    layout->addWidget(PagePieces::plainLabel(
        QStringLiteral("娱乐互动台词"),
        QStringLiteral("font-size: 17px; font-weight: 700; color: #1D2129;")));
    layout->addStretch(1);
    create_->setObjectName(QStringLiteral("createLine"));
    create_->setIcon(EntertainmentAssets::icon(QStringLiteral("plus")));
    create_->setCursor(Qt::PointingHandCursor);
    create_->setFixedHeight(36);
    create_->setStyleSheet(QStringLiteral("QPushButton { background: #249393; color: white;"
                                          " border: none; border-radius: 18px; padding: 0 18px;"
                                          " font-size: 14px; }"));
    // onCreated is moved into the click handler and copied into each answer handler, so the button
    // can be used any number of times. The bar is checked again because the answer comes long
    // after the click.
    connect(create_, &QPushButton::clicked, this, [this, onCreated = std::move(onCreated)] {
        QPointer<EntertainmentTopFilterBar> self(this);
        showEntertainmentLineEditDialog(this, EntertainmentLineEditMode::create)
            .then(this, [self, onCreated](const Result<bool> &saved) {
                if (self && saved.ok() && saved.value() && onCreated)
                    onCreated();
            });
    });
    layout->addWidget(create_);
}

// The view model is made first, since both panels take it in their constructors. The categories
// are requested last, when the whole page is in place.
EntertainmentFolderPage::EntertainmentFolderPage(bool manage, QWidget *parent)
    : QWidget(parent)
    , vm_(new EntertainmentFolderVm(
          [](const QString &text) { ToastLayer::instance().showText(text); }, this))
    , manage_(manage) {
    setObjectName(QStringLiteral("entertainmentFolderPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(new EntertainmentTopFilterBar([this] { reloadLines(); }, this));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    categories_ = new EntertainmentCategoryPanel(vm_, this);
    EntertainmentContentCard::Actions actions;
    actions.onMenu = [this](EntertainmentContentMenuAction action, const ContentItem &line) {
        handleContentLineMenu(action, line);
    };
    actions.onEdited = [this] { reloadLines(); };
    // The segment is switched before the reload; setDetailSegment() does nothing when segment 1 is
    // already on show.
    actions.onCopied = [this] {
        vm_->setDetailSegment(1);
        reloadLines();
    };
    actions.onTap = [this](const ContentItem &line) { onLineTap(line); };
    // Cards come and go with each rebuild of the list, so the page, which outlives them, hosts
    // their dialogs.
    actions.dialogHost = this;
    lines_ = new EntertainmentLinesPanel(vm_, actions, this);
    row->addWidget(categories_, 1);
    row->addWidget(lines_, 3);
    layout->addLayout(row, 1);
    connect(categories_, &EntertainmentCategoryPanel::manageRequested, this,
            &EntertainmentFolderPage::openManageSheet);
    vm_->getCateList();
}

// The panels and the view model are children, deleted later by the base class. Disposing first
// cuts the changed() connections, so no panel is asked to redraw while the page is being torn
// down.
EntertainmentFolderPage::~EntertainmentFolderPage() {
    vm_->dispose();
}

void EntertainmentFolderPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A show event comes each time the page is shown again, so the flag limits the automatic
    // opening to one. It is set before the call is queued, which keeps a second show event from
    // queuing another.
    if (!manage_ || manageOpened_)
        return;
    manageOpened_ = true;
    // After the first frame: the sheet measures the window the page is shown in.
    QMetaObject::invokeMethod(this, &EntertainmentFolderPage::openManageSheet,
                              Qt::QueuedConnection);
}

void EntertainmentFolderPage::openManageSheet() {
    // The sheet's callback holds a guarded pointer to the view model instead of the page, as
    // either may be gone when it runs. getCateList() also reloads the lines of the selected
    // category.
    QPointer<EntertainmentFolderVm> vm(vm_);
    showYuleFolderManageSideSheet(this, [vm] {
        if (vm && !vm->disposed())
            vm->getCateList();
    });
}

// Starts both sources again at page 1; without a selected category there is nothing to load.
void EntertainmentFolderPage::reloadLines() {
    if (vm_->selectedCategory())
        vm_->reloadBothContent(*vm_->selectedCategory());
}

// Acts on detail and delete_ only. The card deals with editing and copying itself, so those
// actions return without effect.
void EntertainmentFolderPage::handleContentLineMenu(EntertainmentContentMenuAction action,
                                                    const ContentItem &line) {
    if (action == EntertainmentContentMenuAction::detail) {
        // No dialog is opened over a page that is not on screen, for instance when another route
        // covers it and hides it.
        if (isVisible())
            showDetail(line);
        return;
    }
    if (action != EntertainmentContentMenuAction::delete_)
        return;
    if (!line.id) {
        ToastLayer::instance().showText(QStringLiteral("无法删除：缺少数据"));
        return;
    }
    if (!isVisible())
        return;
    // Copied out because line is the caller's reference and the confirmation arrives later. Only a
    // confirmed true deletes.
    const qint64 id = *line.id;
    Tool::customDialog(this).then(this, [this, id](const Result<bool> &confirmed) {
        if (confirmed.ok() && confirmed.value())
            vm_->deleteUserLine(id);
    });
}

void EntertainmentFolderPage::showDetail(const ContentItem &line) {
    auto *dialog = new OverlayDialog(this);
    dialog->setObjectName(QStringLiteral("lineDetail"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setStyleSheet(QStringLiteral("#card { background: white; border-radius: 16px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(10);
    // Cut to 200 characters and wrapped at 480 pixels, so a very long title can't stretch the card
    // without limit.
    QLabel *title = PagePieces::plainLabel(
        EntertainmentContentCard::titleOf(line).left(200),
        QStringLiteral("font-size: 17px; font-weight: 700; color: #1F2937;"));
    title->setFixedWidth(480);
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(PagePieces::plainLabel(QStringLiteral("更新时间：") +
                                                 EntertainmentContentCard::timeOf(line),
                                             QStringLiteral("font-size: 12px; color: #8A94A6;")));
    // A plain text editor shows the line literally, without reading markup, and scrolls long text
    // inside its fixed 480 x 260 box.
    auto *content = new QPlainTextEdit(card);
    content->setObjectName(QStringLiteral("detailContent"));
    content->setReadOnly(true);
    // Read-only text can still be selected and copied, with the mouse or the keyboard.
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content->setPlainText(line.content);
    content->setFixedSize(480, 260);
    content->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F7F8FA; border: none;"
                                          " border-radius: 8px; padding: 6px; font-size: 14px;"
                                          " color: #1F2937; }"));
    layout->addWidget(content);
    auto *close = new QPushButton(QStringLiteral("关闭"), card);
    close->setObjectName(QStringLiteral("closeDetail"));
    close->setCursor(Qt::PointingHandCursor);
    close->setMinimumSize(96, 36);
    close->setStyleSheet(QStringLiteral("QPushButton { background: #249393; color: white;"
                                        " border: none; border-radius: 18px; }"));
    connect(close, &QPushButton::clicked, dialog, &OverlayDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->setCard(card);
    // Closes the dialog when the page goes away, so it doesn't stay open over another page.
    connect(this, &QObject::destroyed, dialog, &OverlayDialog::reject);
    dialog->open();
}

// The mode is asked for first. The line is captured by value because the picker answers after this
// function has returned.
void EntertainmentFolderPage::onLineTap(const ContentItem &line) {
    QPointer<EntertainmentFolderPage> self(this);
    pickPrompterMode(this).then(
        this, [self, line](const Result<std::optional<PrompterType>> &mode) {
            // An empty optional means no mode was chosen; like an error, it ends here without a
            // message.
            if (!self || !mode.ok() || !mode.value())
                return;
            // Must come before the id is dereferenced below.
            if (!line.id) {
                ToastLayer::instance().showText(QStringLiteral("无法提词：缺少数据"));
                return;
            }
            EntertainmentBoardRouteExtra extra;
            extra.contentId = *line.id;
            extra.content = line;
            extra.mode = *mode.value();
            extra.type = 2;
            appRouter().push(QStringLiteral("/entertainment-board"), QVariant::fromValue(extra));
        });
}
