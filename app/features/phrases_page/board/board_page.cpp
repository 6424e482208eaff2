/*
 * Draws the prompter board and turns mouse, key and chip input into calls on its BoardPageVm or
 * the engine behind it. State flows back one way: the view model emits changed(), and refresh()
 * pushes settings, opacity, hover and window state into the child views. The children have no
 * layout; place() positions them on each resize. The first paint triggers afterFirstFrame() once.
 * Teardown is order-sensitive, because the views read the engine and leaving the board resizes the
 * window.
 */
#include "features/phrases_page/board/board_page.h"

#include "core/router/app_router.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "core/window/window_move_handle.h"
#include "features/phrases_page/board/board_desktop_window_session.h"
#include "features/phrases_page/board/board_view_model.h"
#include "features/phrases_page/board/board_window_controls.h"
#include "provider/provider_scope.h"
#include "provider/remote_provider.h"
#include "provider/set_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "provider/user_info_provider.h"
#include "widgets/board/board_bottom_bar.h"
#include "widgets/board/board_looks.h"
#include "widgets/board/board_page_focus.h"
#include "widgets/board/board_playback_chips.h"
#include "widgets/board/board_script_list.h"
#include "widgets/board/widget_ai_word_render.h"
#include "widgets/board/widget_xu_xian_render.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {
constexpr int kChipGroupGap = 28;

// chip() finds a chip by its text, so these labels also serve as lookup keys.
const QString kHalf = QStringLiteral("全屏/半屏");
const QString kReplay = QStringLiteral("重播");
const QString kSwitch = QStringLiteral("切换台词");
const QString kOpacity = QStringLiteral("透明悬浮");
const QString kText = QStringLiteral("文字设置");
const QString kGuideLine = QStringLiteral("辅助线设置");

// Runs in the constructor's initialiser list after the QWidget base, so the page already has its
// parent when the scope is looked up.
BoardPageProviders providersFor(const QWidget *page) {
    ProviderScope &scope = ProviderScope::of(page);
    return {&scope.get<TavrinSettingProvider>(), &scope.get<RemoteProvider>(),
            &scope.get<SetProvider>(), &scope.get<UserInfoProvider>()};
}
} // namespace

BoardPage::BoardPage(const BoardPageArgs &args, QWidget *parent)
    : QWidget(parent)
    , vm_(new BoardPageVm(args, providersFor(this), this)) {
    setObjectName(QStringLiteral("boardPage"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    BoardViewModel &engine = vm_->engine();
    guideLine_ = new WidgetXuXianRender(engine, this);
    render_ = new WidgetAiWordRender(engine, this);
    // Keeps keyboard focus on the page, whose keyPressEvent() handles the board keys.
    render_->list().setFocusPolicy(Qt::NoFocus);
    render_->list().setUnderlay(guideLine_);
    render_->list().installEventFilter(this);
    dots_ = new BoardStatusDots(this);
    controls_ = new BoardWindowControls(this);
    barScroll_ = new BoardBottomBarScroll(this);
    bar_ = new BoardBottomBar(barScroll_, this);
    QPointer<BoardPage> self(this);
    // The engine may ask for the box at any time; the guarded pointer answers with none once the
    // page is gone. The box is the page's rectangle mapped to window coordinates.
    engine.boardKey().attach([self]() -> std::optional<QRectF> {
        if (!self || !self->window())
            return std::nullopt;
        return QRectF(self->mapTo(self->window(), QPoint(0, 0)), self->size());
    });
    // Otherwise a click beside a button would travel up to mouseReleaseEvent() and play or pause
    // the board.
    controls_->setAttribute(Qt::WA_NoMousePropagation);
    // The render draws over the guide line; both let the board see the mouse.
    guideLine_->raise();
    // raise() alone would put the guide line above the controls and the bar as well; stacking it
    // directly under the render leaves those, created later, on top.
    guideLine_->stackUnder(render_);

    WindowMoveHandle::install(controls_->moveHandle());
    connect(controls_->pin(), &QAbstractButton::clicked, vm_, &BoardPageVm::toggleAlwaysOnTop);
    connect(controls_->minimizeButton(), &QAbstractButton::clicked, vm_, &BoardPageVm::minimize);
    connect(controls_->fullScreenButton(), &QAbstractButton::clicked, this, [this] {
        QString error;
        if (!vm_->toggleFullScreen(&error))
            ToastLayer::instance().showText(QStringLiteral("全屏失败：") + error);
    });
    connect(controls_->exitButton(), &QAbstractButton::clicked, this, &BoardPage::requestExit);
    connect(&render_->list(), &BoardScriptList::tapped, vm_, &BoardPageVm::tapBoard);
    connect(vm_, &BoardPageVm::changed, this, &BoardPage::refresh);
    connect(vm_, &BoardPageVm::realignNeeded, this, &BoardPage::realignAfterFrame);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { reclaimFocus(now); });
    buildChips();
    WindowManager::instance().addListener(this);
    // Started after all connections are made, so a changed() emitted during the start is not
    // missed. The refresh() after it sets the first state even if none was emitted.
    vm_->start();
    refresh();
}

BoardPage::~BoardPage() {
    // Removed first: dispose() leaves the board frame, and the resize would otherwise call
    // onWindowResize() on a page being torn down.
    WindowManager::instance().removeListener(this);
    // From here a changed() can no longer run refresh() on the deleted views.
    vm_->disconnect(this);
    disconnect(qApp, nullptr, this, nullptr);
    // The views read the engine; they go before it. Leaving the frame below resizes the window,
    // which still reaches this page when a layout holds it.
    delete std::exchange(render_, nullptr);
    // Both pointers become null, and resizeEvent() tests render_ before it calls place().
    delete std::exchange(guideLine_, nullptr);
    vm_->engine().boardKey().detach();
    vm_->dispose();
}

// Tests isHidden() rather than isVisible(), so a chip is still found while the whole bar is hidden
// because the mouse is away. Gives null when no chip matches.
BoardBottomBarAction *BoardPage::chip(const QString &label) const {
    for (BoardBottomBarAction *action : chips_)
        if (action->text() == label && !action->isHidden())
            return action;
    return nullptr;
}

// The order of the add() calls fixes the indices in chips_: 0 is play, 1 loop, 2 half screen.
// refreshChips() and the tooltip below rely on them, so a new chip belongs after these three. The
// gap goes only into the row's children and does not shift the indices.
void BoardPage::buildChips() {
    const auto add = [this](const QString &label, std::function<void()> onTap) {
        auto *action = new BoardBottomBarAction(label, Qt::white, false, std::move(onTap));
        action->setObjectName(QStringLiteral("boardChip"));
        chips_.append(action);
        return action;
    };
    // The chip callbacks hold this engine by reference, so it must exist for as long as a chip can
    // be tapped.
    BoardViewModel &engine = vm_->engine();
    QList<QWidget *> children;
    children << add(BoardPlaybackChips::playLabel, [this, &engine] {
        engine.playerState() == PlayerState::playing ? engine.pause() : engine.play();
    });
    children << add(BoardPlaybackChips::loopLabel, [this] { vm_->toggleLoop(); });
    children << add(kHalf, [this] { vm_->toggleHalfScreen(); });
    children << add(kReplay, [&engine] { engine.reset(); });
    children << add(kSwitch, [this] { openSwitchDialog(); });
    chipGap_ = new QWidget;
    chipGap_->setFixedSize(kChipGroupGap, 1);
    children << chipGap_;
    children << add(kOpacity, [this] { openOpacityDialog(); });
    children << add(kText, [this] { openTextSettingsDialog(); });
    children << add(kGuideLine, [this] { openGuideLineSettingsDialog(); });
    chips_[1]->setToolTip(QStringLiteral("点亮后代表整场直播的滚动完毕后自动重新滚动"));
    DelayedToolTip::install(chips_[1], 400);
    bar_->row()->setChildren(children);
}

void BoardPage::refreshChips() {
    BoardPlaybackChips::show(*chips_[0], *chips_[1], vm_->engine());
    // Counts as upright until the settings are read, so the half-screen chip appears only once a
    // direction other than "vertical" is known.
    const bool upright =
        !vm_->config() || vm_->config()->boardScreenDirection == QLatin1String("vertical");
    chips_[2]->setVisible(!upright);
}

void BoardPage::refresh() {
    const std::optional<ModelLiveConfig> &config = vm_->config();
    const bool ready = config.has_value();
    // changed() also fires for hover and playback, so the looks are rebuilt only when the settings
    // differ from those last shown.
    if (ready && config != shownConfig_) {
        shownConfig_ = config;
        render_->setConfig(BoardLooks::textLook(*config));
        guideLine_->setConfig(BoardLooks::guideLineLook(*config));
    }
    render_->refresh();
    // Set on each refresh, outside the comparison above, because the opacity can change while the
    // settings stay the same.
    render_->list().setBackground(background());
    guideLine_->refresh();
    render_->setVisible(ready);
    guideLine_->setVisible(ready);
    const BoardViewModel &engine = vm_->engine();
    RemoteProvider *remote = vm_->remote();
    dots_->setState(remote && remote->connected(),
                    engine.remoteTextLocal() || engine.remoteTextOther());
    dots_->setVisible(ready && engine.beforeFirstPlay());
    controls_->setState(vm_->isAlwaysOnTop(), vm_->isFullScreen());
    controls_->setVisible(ready && vm_->hovering());
    bar_->setVisible(ready && vm_->hovering());
    refreshChips();
    update();
}

qreal BoardPage::guideLineBound() const {
    // A page 600 high gives 576; one lower than the margin gives 0 instead of a negative bound.
    return std::max<qreal>(height() - BoardViewModel::kGuideLineMargin, 0);
}

// With a page 800 wide, dots 60 wide start at x 370 and controls 200 wide at x 590, ten pixels
// from the right edge. The bar spans the full width at the bottom. The text and the guide line get
// the same lowest position, so they stay aligned.
void BoardPage::place() {
    guideLine_->setGeometry(rect());
    render_->setGeometry(rect());
    render_->setHeight(height());
    render_->setMaxTop(guideLineBound());
    guideLine_->setMaxTop(guideLineBound());
    const QSize dots = dots_->sizeHint();
    dots_->setGeometry((width() - dots.width()) / 2, kDotsTop, dots.width(), dots.height());
    const QSize controls = controls_->sizeHint();
    controls_->setGeometry(width() - kControlsMargin - controls.width(), kControlsMargin,
                           controls.width(), controls.height());
    bar_->setGeometry(0, height() - BoardBottomBar::kHeight, width(), BoardBottomBar::kHeight);
}

// Queued, so the engine scrolls after the current change has been handled. A delta and step of 0
// keep the read position and only scroll to it again, within 10 ms. The board may be closed before
// the call runs, hence both checks.
void BoardPage::realignAfterFrame() {
    QPointer<BoardPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->vm_->isClosed())
                self->vm_->engine().forwardOrBack(0, 0, 10);
        },
        Qt::QueuedConnection);
}

void BoardPage::reclaimFocus(QWidget *now) {
    BoardPageFocus::reclaim(this, now, exiting_);
}

bool BoardPage::event(QEvent *event) {
    // An event that the focus helper reports as handled never reaches QWidget::event(), nor the
    // specific handlers that it calls.
    return BoardPageFocus::handle(this, event, [this](bool on) { vm_->setHovering(on); }) ||
           QWidget::event(event);
}

QColor BoardPage::background() const {
    return vm_->config() ? BoardLooks::background(*vm_->config(), vm_->bgOpacity()) : QColor();
}

bool BoardPage::eventFilter(QObject *watched, QEvent *event) {
    // The list covers the page and is drawn alone: its first frame is the page's too.
    if (event->type() == QEvent::Paint)
        noteFirstFrame();
    // The paint event is only observed; it goes on to the list as usual.
    return QWidget::eventFilter(watched, event);
}

void BoardPage::paintEvent(QPaintEvent *) {
    if (vm_->config()) {
        QPainter painter(this);
        // Replaces the pixels, alpha included, instead of blending. Blending a 0.7 background over
        // an earlier 0.7 would give 0.91, darker with each repaint.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), background());
    }
    noteFirstFrame();
}

// Reached from both the page's and the list's paint, whichever comes first; the flag lets only one
// call through. It is queued because afterFirstFrame() changes the window, which must not happen
// inside a paint event.
void BoardPage::noteFirstFrame() {
    if (!firstFramePainted_) {
        firstFramePainted_ = true;
        QPointer<BoardPageVm> vm(vm_);
        QMetaObject::invokeMethod(
            this,
            [vm] {
                if (vm)
                    vm->afterFirstFrame();
            },
            Qt::QueuedConnection);
    }
}

void BoardPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (render_)
        place();
}

void BoardPage::onWindowResize() {
    // Called for each resize report; the session itself spaces out the writes and ignores sizes of
    // a full-screen or maximised window.
    BoardDesktopWindowSession::persistPrompterWindowSize();
    controls_->setState(vm_->isAlwaysOnTop(), vm_->isFullScreen());
}

void BoardPage::keyPressEvent(QKeyEvent *event) {
    // While a dialog is open, no key may move or play the board behind it.
    if (OverlayDialog::isAnyOpen())
        return;
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // the board is left only by its exit button
        return;
    }
    vm_->keyDown(event->key(), event->isAutoRepeat());
    event->accept();
}

void BoardPage::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        vm_->tapBoard();
    QWidget::mouseReleaseEvent(event);
}

void BoardPage::requestExit() {
    // Set only after a confirmation, so cancelling the dialog leaves the exit button working.
    if (exiting_)
        return;
    CustomDialogRequest request;
    request.title = QStringLiteral("确定要退出提词吗?");
    request.content = QString();
    QPointer<BoardPage> self(this);
    Tool::customDialog(this, request).then(this, [self](const Result<bool> &confirmed) {
        // Checked again because a second dialog may have been confirmed while this one was open;
        // the board must be left only once.
        if (!self || !confirmed.ok() || !confirmed.value() || self->exiting_)
            return;
        self->exiting_ = true;
        // The result is ignored, so the route is left even if closing the board reported an error.
        self->vm_->exitBoard().then(self, [self](const Result<Unit> &) {
            // A page that is no longer shown has already lost its route, and a pop now would
            // remove another one.
            if (!self || !self->isVisible())
                return;
            // Without a route underneath, as when the board was opened directly, there is nothing
            // to pop and the home page is shown.
            if (appRouter().canPop())
                appRouter().pop();
            else
                appRouter().go(QStringLiteral("/home"));
        });
    });
}
