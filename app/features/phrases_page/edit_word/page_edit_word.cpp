/*
 * Builds the script editing dialog around an EditWordVm and reports to its opener how it ended.
 * Widgets pass input to the model, and its changed signal brings render back to redraw labels and
 * locks. A save runs from handleSave through send, whose continuation belongs to the toast layer
 * and so can finish after the page is gone. Ways out meet in leave, which releases the window
 * close guard and emits closeRequested; show turns that signal into the caller's answer. inFlight_
 * links the two paths: it keeps the fields locked and lets show wait for a save the user walked
 * away from.
 */
#include "features/phrases_page/edit_word/page_edit_word.h"

#include "core/api/http_types.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/text_controller.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "core/window/window_close_guard.h"
#include "features/phrases_page/editor/rich_text_controller.h"
#include "features/phrases_page/editor/rich_text_editor.h"
#include "features/phrases_page/folder_choice/page_folder_choice.h"
#include "features/phrases_page/phrases_assets.h"
#include "provider/provider_scope.h"
#include "provider/set_provider.h"
#include "widgets/window_drag_area.h"
#include "widgets/window_drag_overlay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kLeftColumnWidth = 300;

QWidget *card(QWidget *parent, const QString &name) {
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the style to the box itself; a bare declaration would also give its
    // child labels the background and the rounded corners.
    box->setStyleSheet(
        QStringLiteral("#%1 { background: #F7F8FA; border-radius: 12px; }").arg(name));
    return box;
}

QLabel *greyLabel(const QString &text, QWidget *parent, int px = 13) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #6B7280; font-size: %1px;").arg(px));
    return label;
}
} // namespace

// The answer has three forms: true for a stored script, false for leaving without one, and an
// empty optional when the overlay finished without closeRequested.
Future<std::optional<bool>> PageEditWord::show(QWidget *context, const EditWordArgs &args) {
    auto *overlay = new WindowDragOverlay(context);
    overlay->setObjectName(QStringLiteral("editWordDialog"));
    const QWidget *window = context ? context->window() : nullptr;
    // Without a context there is no window to measure, so 1200 by 800 stands in for its size.
    const QSize area = window ? window->size() : QSize(1200, 800);
    auto *page = new PageEditWord(args, ProviderScope::lookup<SetProvider>(context).setting());
    page->setFixedSize(qMin(maxWidth, area.width()), qRound(area.height() * heightShare));
    overlay->setCard(page);
    Future<std::optional<bool>> answer;
    // Both handlers below share this flag. closeRequested sets it before accept, so the finished
    // handler that follows does not complete the answer a second time.
    auto decided = std::make_shared<bool>(false);
    connect(page, &PageEditWord::closeRequested, overlay,
            [overlay, page, answer, decided](bool saved) {
                *decided = true;
                // The user left while a save was on its way, so whether the script was stored is
                // not known yet. The overlay closes now, and the answer is completed when the
                // service has replied.
                if (!saved && page->saveInFlight()) {
                    // The toast layer outlives the dialog: the opener still reloads a script saved
                    // after the user left.
                    page->saveInFlight()->then(
                        &ToastLayer::instance(), [answer](const Result<bool> &sent) {
                            answer.complete(std::optional<bool>(sent.ok() && sent.value()));
                        });
                } else {
                    answer.complete(std::optional<bool>(saved));
                }
                overlay->accept();
            });
    connect(overlay, &OverlayDialog::finished, overlay, [answer, decided](int) {
        if (!*decided)
            answer.complete(std::optional<bool>());
    });
    overlay->open();
    return answer;
}

PageEditWord::PageEditWord(const EditWordArgs &args, std::optional<ModelSetting> serverSettings,
                           QWidget *parent)
    : QWidget(parent)
    , vm_(new EditWordVm(args, std::move(serverSettings), this)) {
    setObjectName(QStringLiteral("pageEditWord"));
    // A QWidget subclass does not paint a style sheet background on its own; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#pageEditWord { background: white; border-radius: 16px; }"
                                 "QPushButton#saveButton { border-radius: 18px; padding: 8px 20px;"
                                 " font-weight: 600; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(buildTopBar());
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("loadError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #E53935;"));
    error_->hide();
    layout->addWidget(error_);
    saveError_ = new QLabel(this);
    saveError_->setObjectName(QStringLiteral("saveError"));
    saveError_->setTextFormat(Qt::PlainText);
    saveError_->setWordWrap(true);
    saveError_->setStyleSheet(QStringLiteral("color: #E53935;"));
    saveError_->hide();
    layout->addWidget(saveError_);
    auto *body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(buildLeftColumn());
    editor_ = new RichTextEditor(vm_->wordController(), this);
    editor_->setPlaceholderText(QStringLiteral("请输入台词"));
    editor_->setPreviewFontSize(previewDefault);
    body->addWidget(editor_, 1);
    layout->addLayout(body, 1);

    // Qt maps CTRL to the Command key on macOS and META to the Control key, so the pair covers
    // both keys on either platform.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::META | Qt::Key_S)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Holding the keys down triggers one save, not a series.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, &PageEditWord::handleSave);
    }
    auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, &PageEditWord::confirmAndPop);
    // Closing the window then asks the same question as the back button and Escape. The hold lasts
    // until leave releases it.
    WindowCloseGuard::instance().hold(this, [this] { return confirmAndPop(); });

    // The connections come before init, which can emit changed and pollStarted while it runs;
    // connected later, the page would miss pollStarted and show no progress box.
    connect(vm_, &EditWordVm::changed, this, &PageEditWord::render);
    connect(vm_, &EditWordVm::pollStarted, this, &PageEditWord::showPollProgress);
    connect(vm_, &EditWordVm::pollEnded, this, [this](bool failed) {
        pollBox_.close();
        if (failed)
            ToastLayer::instance().showText(QStringLiteral("转写任务失败"));
    });
    connect(vm_->titleController(), &TextController::changed, this, &PageEditWord::showTitle);
    vm_->init();
    // For a new script init emits nothing, so the first drawing has to be asked for here.
    render();
}

PageEditWord::~PageEditWord() {
    // stopPoll emits no pollEnded, so the box that signal would have closed is closed here as
    // well.
    vm_->stopPoll();
    pollBox_.close();
}

QWidget *PageEditWord::buildTopBar() {
    auto *bar = new WindowDragArea(this);
    bar->setObjectName(QStringLiteral("editTopBar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(PhrasesAssets::icon(QStringLiteral("back")));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("返回"));
    // The returned future is dropped here: the button needs no answer, because leave closes the
    // dialog itself.
    connect(back, &QToolButton::clicked, this, &PageEditWord::confirmAndPop);
    layout->addWidget(back);
    auto *heading = new QLabel(QStringLiteral("编辑台词"), bar);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #1F2937;"));
    layout->addWidget(heading);
    layout->addStretch(1);
    save_ = new QPushButton(QStringLiteral("保存 (Ctrl/Cmd+S)"), bar);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setCursor(Qt::PointingHandCursor);
    connect(save_, &QPushButton::clicked, this, &PageEditWord::handleSave);
    layout->addWidget(save_);
    return bar;
}

QWidget *PageEditWord::buildLeftColumn() {
    auto *column = new QWidget(this);
    column->setFixedWidth(kLeftColumnWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildTitleCard());

    auto *folderRow = new QPushButton(column);
    folderRow->setObjectName(QStringLiteral("folderRow"));
    folderRow->setCursor(Qt::PointingHandCursor);
    folderRow->setStyleSheet(QStringLiteral("#folderRow { background: #F7F8FA; border-radius: 12px;"
                                            " padding: 12px; text-align: left; }"));
    auto *folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(12, 8, 12, 8);
    auto *icon = new QLabel(folderRow);
    icon->setPixmap(QIcon(PhrasesAssets::folderImagePath()).pixmap(20, 20));
    folderLayout->addWidget(icon);
    folder_ = new QLabel(folderRow);
    folder_->setObjectName(QStringLiteral("folderLabel"));
    // Folder titles are user text; as plain text, a title such as "<b>x</b>" is shown literally
    // and not read as markup.
    folder_->setTextFormat(Qt::PlainText);
    folder_->setStyleSheet(QStringLiteral("color: #1F2937;"));
    folderLayout->addWidget(folder_, 1);
    // A push button takes its size hint from its own text and icon, and this one has neither. The
    // layout inside it does not count, so the height is set by hand.
    folderRow->setMinimumHeight(44);
    connect(folderRow, &QPushButton::clicked, this, &PageEditWord::chooseFolder);
    layout->addWidget(folderRow);

    layout->addWidget(buildPreviewCard());
    layout->addStretch(1);
    return column;
}

QWidget *PageEditWord::buildTitleCard() {
    QWidget *box = card(this, QStringLiteral("titleCard"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    title_ = new QLineEdit(box);
    title_->setObjectName(QStringLiteral("titleField"));
    title_->setPlaceholderText(QStringLiteral("输入标题"));
    title_->setMinimumHeight(36);
    title_->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #E5E7EB;"
                                         " border-radius: 8px; padding: 0 8px; }"
                                         "QLineEdit:focus { border-color: #249393; }"));
    // textEdited fires for typing only, not for setText, so writing the cut title back does not
    // start another round.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString &text) {
        vm_->setTitle(text);
        // Typing a 21st unit into a full title can leave the model's 20 units as they were. The
        // field is therefore corrected here, whether or not the controller reports a change.
        showTitle(vm_->titleController()->text());
    });
    layout->addWidget(title_);
    auto *stats = new QHBoxLayout;
    count_ = greyLabel(QString(), box);
    count_->setObjectName(QStringLiteral("wordCount"));
    time_ = greyLabel(QString(), box);
    time_->setObjectName(QStringLiteral("readingTime"));
    stats->addWidget(count_);
    stats->addStretch(1);
    stats->addWidget(time_);
    layout->addLayout(stats);
    return box;
}

QWidget *PageEditWord::buildPreviewCard() {
    QWidget *box = card(this, QStringLiteral("previewCard"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *heading = new QLabel(QStringLiteral("显示字号"), box);
    heading->setStyleSheet(QStringLiteral("font-weight: 600; color: #1F2937;"));
    layout->addWidget(heading);
    layout->addWidget(greyLabel(QStringLiteral("仅本页预览用"), box, 12));
    auto *row = new QHBoxLayout;
    auto *smaller = new QLabel(box);
    smaller->setPixmap(PhrasesAssets::icon(QStringLiteral("text_small")).pixmap(18, 18));
    row->addWidget(smaller);
    previewSize_ = new QSlider(Qt::Horizontal, box);
    previewSize_->setObjectName(QStringLiteral("previewSize"));
    previewSize_->setRange(12, 36);
    previewSize_->setSingleStep(1);
    previewSize_->setPageStep(1);
    // The value is set before valueChanged is connected. The handler uses editor_, which the
    // constructor creates only after this column, so an earlier signal would reach an unset
    // pointer.
    previewSize_->setValue(previewDefault);
    row->addWidget(previewSize_, 1);
    previewValue_ = greyLabel(QString::number(previewDefault), box);
    previewValue_->setMinimumWidth(24);
    previewValue_->setAlignment(Qt::AlignCenter);
    row->addWidget(previewValue_);
    auto *larger = new QLabel(box);
    larger->setPixmap(PhrasesAssets::icon(QStringLiteral("text_large")).pixmap(18, 18));
    row->addWidget(larger);
    layout->addLayout(row);
    connect(previewSize_, &QSlider::valueChanged, this, [this](int value) {
        previewValue_->setText(QString::number(value));
        editor_->setPreviewFontSize(value);
    });
    return box;
}

// Redraws from the model and inFlight_ and changes neither, so it can run at any time once the
// widgets exist. The title's text is left out: showTitle handles it, because rewriting the field
// would disturb the caret.
void PageEditWord::render() {
    count_->setText(QStringLiteral("字数") + QString::number(vm_->wordCount()));
    time_->setText(QStringLiteral("预计:") + vm_->readingTime());
    const std::optional<ModelFolder> &folder = vm_->folder();
    const QString folderTitle =
        folder && !folder->title.isEmpty() ? folder->title : QStringLiteral("无");
    folder_->setText(QStringLiteral(" 文件夹:  ") + folderTitle);
    // Locked until this dialog has heard the save's answer, not only its model.
    title_->setEnabled(vm_->canEdit() && !inFlight_);
    editor_->setEnabled(vm_->canEdit() && !inFlight_);
    save_->setEnabled(vm_->canSave() && !inFlight_);
    error_->setVisible(vm_->loadError().has_value());
    if (vm_->loadError())
        error_->setText(QStringLiteral("台词加载失败，无法编辑：") + *vm_->loadError());
    saveError_->setVisible(vm_->saveError().has_value());
    if (vm_->saveError())
        saveError_->setText(QStringLiteral("保存失败：") + *vm_->saveError() +
                            QStringLiteral("，内容仍在，请稍后再次保存"));
}

void PageEditWord::showTitle(const QString &text) {
    // Skipping equal text matters because setText clears the undo history and the selection, which
    // would happen on each key typed.
    if (title_->text() == text)
        return;
    // A title cut to its limit keeps the caret where the user was typing.
    const int caret = title_->cursorPosition();
    title_->setText(text);
    // setText moves the caret to the end, hence the position read beforehand. A caret at 5 returns
    // to 5; one at 21 in a title cut to 20 goes to 20.
    title_->setCursorPosition(qMin(caret, int(text.size())));
}

void PageEditWord::handleSave() {
    // A saved script closes the dialog: nothing more is sent from it, not even by a press that
    // comes between the answer and the closing.
    if (!vm_->canSave() || askingToSave_ || inFlight_)
        return;
    // The plan is built once and carried through the question, so the content sent is the one
    // whose removed characters were counted for the user.
    const EditWordSavePlan plan = vm_->planSave();
    if (plan.removedCharacters == 0) {
        send(plan);
        return;
    }
    // The service keeps no characters beyond the Basic Multilingual Plane: the user hears of
    // it while the text is still in the editor, not after the dialog has closed.
    askingToSave_ = true;
    CustomDialogRequest question;
    question.title = QStringLiteral("部分字符无法保存");
    question.content = QStringLiteral("台词中有 %1 个表情或特殊字符无法保存，保存时会被移除。")
                           .arg(plan.removedCharacters);
    question.confirmText = QStringLiteral("移除并保存");
    Tool::customDialog(this, question).then(this, [this, plan](const Result<bool> &confirmed) {
        askingToSave_ = false;
        // A refusal or a failed question sends nothing and leaves the text in the editor as it
        // was.
        if (confirmed.ok() && confirmed.value())
            send(plan);
    });
}

void PageEditWord::send(const EditWordSavePlan &plan) {
    // Remembered before the save, because save emits changed, render then disables the fields, and
    // a disabled widget loses its focus.
    QPointer<QWidget> focus = QApplication::focusWidget();
    // Focus outside this page is not ours to give back later.
    if (focus && !isAncestorOf(focus))
        focus = nullptr;
    const Future<bool> saved = vm_->save(plan);
    // A refused save never enters the saving state, so no box is shown and no lock is set.
    if (!vm_->saving())
        return;
    // From here render keeps the fields locked, even when the model's own changed signal arrives
    // first. After a success it is not reset, so the page stays locked until it closes.
    inFlight_ = saved;
    // Worked out now because the page may be gone when the answer comes. The condition must match
    // the one in EditWordVm::save, or the toast would name the wrong action.
    const bool adding = !vm_->args().id || vm_->args().isOfficial;
    const LoadingHandle box = Loading::show(QStringLiteral("保存中"));
    // The box belongs to the toast layer: it closes, and the outcome is told, even when the
    // user has left the dialog meanwhile.
    QPointer<PageEditWord> self(this);
    saved.then(&ToastLayer::instance(), [self, box, adding, focus](const Result<bool> &sent) {
        box.close();
        if (sent.ok() && sent.value()) {
            ToastLayer::instance().showText(adding ? QStringLiteral("添加成功")
                                                   : QStringLiteral("修改成功"));
            if (self)
                self->leave(true);
            return;
        }
        // With the page gone, its saveError label cannot show that the service was unreachable, so
        // a toast does. Other failures get no toast here.
        if (!self) {
            if (!sent.ok() && HttpText::isUnreachable(sent.error()))
                ToastLayer::instance().showText(sent.error());
            return;
        }
        // The order matters: render reads inFlight_, so it is reset first, and setFocus works only
        // once render has enabled the field again.
        self->inFlight_.reset();
        self->render();
        if (focus)
            focus->setFocus();
    });
}

void PageEditWord::leave(bool saved) {
    // Released before the signal, so that a page already on its way out no longer holds the window
    // open.
    WindowCloseGuard::instance().release(this);
    Q_EMIT closeRequested(saved);
}

Future<bool> PageEditWord::confirmAndPop() {
    // While the question is open, another Escape, click or window close gets the same future, so
    // one dialog answers them all.
    if (backQuestion_)
        return *backQuestion_;
    Future<bool> answer;
    backQuestion_ = answer;
    CustomDialogRequest request;
    request.title = QStringLiteral("确认返回");
    request.content = QStringLiteral("当前内容可能尚未保存，确定要返回吗？");
    Tool::customDialog(this, request).then(this, [this, answer](const Result<bool> &confirmed) {
        // Cleared before the answer is completed, so a user who chose to stay is asked afresh next
        // time.
        backQuestion_.reset();
        const bool confirmedLeave = confirmed.ok() && confirmed.value();
        if (confirmedLeave)
            leave(false);
        answer.complete(confirmedLeave);
    });
    return answer;
}

void PageEditWord::chooseFolder() {
    PageFolderChoice::show(this).then(this,
                                      [this](const Result<std::optional<ModelFolder>> &folder) {
                                          // Both a failed choice and one closed without picking
                                          // leave the current folder in place.
                                          if (folder.ok() && folder.value())
                                              vm_->chooseFolder(*folder.value());
                                      });
}

void PageEditWord::showPollProgress() {
    // Runs inside the model's init, while the page is still being constructed. The handle is kept
    // so that pollEnded or the destructor can close the box.
    pollBox_ = Loading::show(QStringLiteral("正在提取，请勿离开"), vm_->transferProgress());
}

void PageEditWord::mousePressEvent(QMouseEvent *event) {
    // Presses on the dialog's own ground stay in it; they never reach the backdrop.
    event->accept();
}
