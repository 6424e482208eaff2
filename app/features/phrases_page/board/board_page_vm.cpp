/*
 * Holds the board's state and stands between the page, the scrolling engine, the settings and the
 * window. Setting changes lead to a fresh config read, whose values go to the engine before
 * changed() tells the page. The expected order is start(), afterFirstFrame() once the page has
 * painted, exitBoard() on a confirmed exit, then dispose(). closed_ makes late input and replies
 * harmless, while disposed_ lets the clean-up run once.
 */
#include "features/phrases_page/board/board_page_vm.h"

#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "core/window/window_manager.h"
#include "features/phrases_page/board/board_desktop_window_session.h"
#include "features/phrases_page/board/board_view_model.h"
#include "provider/remote_provider.h"
#include "provider/tavrin_setting_provider.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kOpacityKey = QStringLiteral("board_bg_opacity");

// A stored real counts when it is a whole number.
std::optional<qint64> integerOf(double number) {
    // The limit lies below 2^53, up to which a double holds whole numbers exactly, so the
    // conversion loses nothing. 40.0 gives 40, while 40.5 and NaN give none.
    if (!std::isfinite(number) || number != std::trunc(number) || std::abs(number) > 9e15)
        return std::nullopt;
    return qint64(number);
}
} // namespace

BoardPageVm::BoardPageVm(const BoardPageArgs &args, const BoardPageProviders &providers,
                         QObject *parent)
    : QObject(parent)
    , args_(args)
    , providers_(providers)
    , engine_(new BoardViewModel(providers.settings, args.mode, providers.remote, providers.set,
                                 providers.user, args.id, {args.isOfficial, false}, this)) {
    connect(engine_, &BoardViewModel::changed, this, &BoardPageVm::changed);
    // The remote and settings providers may be null. A settings change goes through readConfig()
    // instead of straight to changed(), because the new values must be fetched first.
    if (providers_.remote)
        connect(providers_.remote, &RemoteProvider::changed, this, &BoardPageVm::changed);
    if (providers_.settings)
        connect(providers_.settings, &TavrinSettingProvider::changed, this,
                &BoardPageVm::readConfig);
}

BoardPageVm::~BoardPageVm() {
    dispose();
}

BoardViewModel &BoardPageVm::engine() const {
    return *engine_;
}

void BoardPageVm::start() {
    engine_->initBoardViewModel();
    prepare();
}

void BoardPageVm::prepare() {
    // The opacity is read before the config because the page paints its background once a config
    // exists, and would otherwise start with the default opacity.
    if (const std::optional<qreal> stored = opacityFromStored())
        bgOpacity_ = *stored;
    readConfig();
}

// Accepts the percentage as an integer, as text or as a real, tried in that order. " 35 " becomes
// 0.35 and 150 is limited to 1; text that is no number falls through to the real, and with no
// match the default stays.
std::optional<qreal> BoardPageVm::opacityFromStored() {
    std::optional<qint64> percent = SystemAbility::getLocalStorage<qint64>(kOpacityKey);
    if (!percent) {
        if (const auto text = SystemAbility::getLocalStorage<QString>(kOpacityKey)) {
            bool ok = false;
            const qint64 parsed = text->trimmed().toLongLong(&ok);
            if (ok)
                percent = parsed;
        }
    }
    if (!percent) {
        if (const auto real = SystemAbility::getLocalStorage<double>(kOpacityKey))
            percent = integerOf(*real);
    }
    if (!percent)
        return std::nullopt;
    return std::clamp<qreal>(qreal(*percent) / 100, 0, 1);
}

Future<Unit> BoardPageVm::afterFirstFrame() {
    Future<Unit> done;
    // Always-on-top is asked for even when the frame could not be entered.
    BoardDesktopWindowSession::enterPrompterWindowFrame().then(this, [this, done](const auto &) {
        _setAlwaysOnTop(true).then(this, [done](const auto &) { done.complete(Unit{}); });
    });
    return done;
}

void BoardPageVm::readConfig() {
    if (!providers_.settings)
        return;
    // Several changes can have reads under way together; just the reply to the latest read is
    // applied. A failed read keeps the previous config, or leaves the board blank if there was
    // none.
    const int generation = ++configGeneration_;
    providers_.settings->config().then(this, [this, generation](const Result<ModelLiveConfig> &c) {
        if (generation != configGeneration_ || closed_)
            return;
        if (!c.ok()) {
            LogUtils::e(QStringLiteral("读取提词设置失败 ") + c.error());
            return;
        }
        applyConfig(c.value());
    });
}

void BoardPageVm::applyConfig(const ModelLiveConfig &config) {
    config_ = config;
    BoardViewModel &engine = *engine_;
    const double dashedTop = double(config.sublinePositionValue);
    // Compared with the engine's own values, not with the old config. These four affect where the
    // text stands, so a config that differs elsewhere causes a redraw but no realignment.
    const bool moved = engine.speedValue() != config.speedValue ||
                       engine.fontSizeValue() != config.fontSizeValue ||
                       engine.boardScreenDirection() != config.boardScreenDirection ||
                       engine.dashedTop() != dashedTop;
    if (moved)
        engine.setCurrentScreenValueAndCurrentFontValueAndDashedTop(
            config.boardScreenDirection, config.fontSizeValue, config.speedValue, dashedTop);
    // Comes before realignNeeded() so that the page has handed the new look to its views by the
    // time the position is corrected.
    Q_EMIT changed();
    if (moved)
        Q_EMIT realignNeeded();
}

bool BoardPageVm::isFullScreen() const {
    return WindowManager::instance().isFullScreen();
}

void BoardPageVm::setHovering(bool hovering) {
    // Repeated reports of the same state would otherwise refresh the whole page each time.
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    Q_EMIT changed();
}

void BoardPageVm::setBgOpacity(qreal opacity) {
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (opacity == bgOpacity_)
        return;
    bgOpacity_ = opacity;
    Q_EMIT changed();
}

Future<Unit> BoardPageVm::commitBgOpacity() {
    // Stored as a whole percentage. Rounding matters: 0.57 * 100 is just under 57 in floating
    // point and would be cut to 56.
    return SystemAbility::saveLocalStorage(kOpacityKey, qint64(std::lround(bgOpacity_ * 100)));
}

// The flag is taken from the window afterwards, not from the request, so a refused change leaves
// the button showing the real state. The future completes either way, and exitBoard() relies on
// that to go on.
Future<Unit> BoardPageVm::_setAlwaysOnTop(bool value) {
    if (value == isAlwaysOnTop_)
        return Future<Unit>::ready(Unit{});
    if (!WindowManager::instance().setAlwaysOnTop(value))
        LogUtils::w(QStringLiteral("窗口置顶失败"));
    readBackAlwaysOnTop();
    return Future<Unit>::ready(Unit{});
}

void BoardPageVm::readBackAlwaysOnTop() {
    const bool now = WindowManager::instance().isAlwaysOnTop();
    if (now == isAlwaysOnTop_)
        return;
    isAlwaysOnTop_ = now;
    // After disposal the flag may still be corrected, but listeners are no longer told.
    if (!disposed_)
        Q_EMIT changed();
}

void BoardPageVm::toggleAlwaysOnTop() {
    _setAlwaysOnTop(!isAlwaysOnTop_);
}

void BoardPageVm::minimize() {
    WindowManager::instance().minimize();
}

bool BoardPageVm::toggleFullScreen(QString *error) {
    WindowManager &manager = WindowManager::instance();
    const bool entering = !manager.isFullScreen();
    // The pin is released before full screen is entered, and leaving full screen does not set it
    // again.
    if (entering && isAlwaysOnTop_)
        _setAlwaysOnTop(false);
    if (!manager.setFullScreen(entering)) {
        if (error)
            *error = QStringLiteral("窗口尚未就绪");
        return false;
    }
    Q_EMIT changed();
    return true;
}

// A tap has no effect in AI mode or after the board has closed.
void BoardPageVm::tapBoard() {
    BoardViewModel &engine = *engine_;
    if (engine.isAI() || closed_)
        return;
    engine.playerState() == PlayerState::playing ? engine.pause() : engine.play();
}

void BoardPageVm::toggleLoop() {
    const bool on = !engine_->isLoop();
    engine_->setIsLoop(on);
    ToastLayer::instance().showText(QStringLiteral("循环滚动已") +
                                    (on ? QStringLiteral("开") : QStringLiteral("关")));
}

void BoardPageVm::toggleHalfScreen() {
    engine_->setHalfScreen(!engine_->isHalfScreen());
    // Outside AI mode the switch needs no further step. In AI mode the changed width moves the
    // lines, so the current one has to be scrolled back into view.
    if (!engine_->isAI())
        return;
    // The guarded pointer is needed because the posted step may run after the engine has been
    // deleted.
    QPointer<BoardViewModel> engine = engine_;
    // Once the list has its new width.
    QMetaObject::invokeMethod(
        this,
        [engine] {
            if (!engine || engine->isClosed())
                return;
            engine->scrollIfNeeded(engine->currentIndex(), 10);
            ToastLayer::instance().showText(QStringLiteral("已跳转至上次已读到的位置"));
            engine->forwardOrBack(0, 0, 10);
        },
        Qt::QueuedConnection);
}

void BoardPageVm::keyDown(int key, bool autoRepeat) {
    if (closed_)
        return;
    // A held key repeats: stepping may repeat, toggling and loading scripts may not.
    if (autoRepeat && key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    engine_->handleOnKeyEvent(key);
}

void BoardPageVm::applySwitchResult(const std::optional<PushedWord> &result) {
    // An empty result means no script was chosen, and the current one stays.
    if (!result || closed_)
        return;
    GetTextDetailRequest request;
    request.folderIndex = result->folderIndex;
    engine_->getTextDetail(result->id, request);
}

// Releases the pin, closes the engine, then sets closed_ before completing, so a caller that
// navigates afterwards finds input already ignored. The window's size and frame are left to
// dispose().
Future<Unit> BoardPageVm::exitBoard() {
    Future<Unit> done;
    _setAlwaysOnTop(false).then(this, [this, done](const auto &) {
        engine_->closeModelView().then(this, [this, done](const auto &) {
            closed_ = true;
            done.complete(Unit{});
        });
    });
    return done;
}

// Reached from the page's destructor and again from this class's own, so the second call must do
// nothing.
void BoardPageVm::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    // Goes to the window directly, so the pin is released even if isAlwaysOnTop_ is already false.
    WindowManager::instance().setAlwaysOnTop(false);
    BoardDesktopWindowSession::leavePrompterWindowFrame();
    if (engine_ && !engine_->isClosed()) {
        // The engine outlives the screen until its worker and microphone have stopped.
        BoardViewModel *engine = engine_;
        engine->disconnect(this);
        // Without this the engine, as a child, would be deleted together with the view model. It
        // now owns its own end: the callback has the engine as context and schedules its deletion
        // once closing has finished. An engine that is already closed stays a child and is deleted
        // normally.
        engine->setParent(nullptr);
        engine->closeModelView().then(engine, [engine](const auto &) { engine->deleteLater(); });
    }
}
