/*
 * Turns key presses, button actions and timer ticks into calls on the board engine, and reports
 * the outcome through changed() and toasts. start() only notes the request; the boot follows there
 * or on a later user change, as soon as a phone is known. Replies to pushes and speech-following
 * calls test released_ before touching state, so one that lands after the console was left changes
 * nothing. releaseConnection() sets both released_ and closed_, after which reconnect() refuses
 * and syncSettings() does nothing until bootBoard() clears them.
 */
#include "features/prompter_console/prompter_console_vm.h"

#include "core/api/api.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "features/phrases_page/board/board_view_model.h"
#include "models/word_item.h"
#include "provider/remote_provider.h"
#include "provider/user_info_provider.h"
#include "services/web_socket_manager.h" // remote_provider.h needs the complete type

#include <QJsonObject>
#include <Qt>

namespace {
const QString kPushFirst = QStringLiteral("请先推送话术");
} // namespace

PrompterConsoleVm::PrompterConsoleVm(const PrompterConsoleProviders &providers, QObject *parent)
    : QObject(parent)
    , providers_(providers)
    , engine_(new BoardViewModel(providers.settings, PrompterType::yueleRemote, providers.remote,
                                 providers.set, providers.user, 0, {false, true}, this))
    , rewindTimer_(new ClockTimer(this))
    , forwardTimer_(new ClockTimer(this)) {
    // The engine can still notify while it shuts down; after a release those notifications stop
    // here instead of redrawing the console.
    connect(engine_, &BoardViewModel::changed, this, [this] {
        if (!released_)
            emit changed();
    });
    if (providers_.remote) {
        // Passed on without the released_ test, so listeners still hear the channel go down after
        // a release.
        connect(providers_.remote, &RemoteProvider::changed, this, &PrompterConsoleVm::changed);
        // Queued, so the engine's own greeting as controller goes out first.
        connect(providers_.remote, &RemoteProvider::connectReceived, this,
                &PrompterConsoleVm::restorePhone, Qt::QueuedConnection);
    }
    if (providers_.user)
        connect(providers_.user, &UserInfoProvider::changed, this, [this] {
            // The user record may arrive after start(), so each user change tries the boot again;
            // booted_ keeps it to one.
            bootWhenSignedIn();
            if (!released_)
                emit changed();
        });
    // The rewind timer drives ff(), which steps back, and the forward timer drives fb(), which
    // steps on. The method names suggest the opposite, so keep these pairs in line with
    // rewindDown() and forwardDown().
    connect(rewindTimer_, &ClockTimer::timeout, this, &PrompterConsoleVm::ff);
    connect(forwardTimer_, &ClockTimer::timeout, this, &PrompterConsoleVm::fb);
}

PrompterConsoleVm::~PrompterConsoleVm() {
    // Set before releaseConnection(), which would otherwise emit changed() from a half-destroyed
    // object.
    disposed_ = true;
    stopHolds();
    releaseConnection();
    if (engine_) {
        // The engine outlives the console until speech following has stopped.
        BoardViewModel *engine = engine_;
        // Cut off first, so that nothing the engine emits while closing reaches this object.
        engine->disconnect(this);
        // Without this, QObject would delete the engine as a child at the end of this destructor,
        // before the close has finished.
        engine->setParent(nullptr);
        engine->closeModelView().then(engine, [engine](const auto &) { engine->deleteLater(); });
    }
}

BoardViewModel &PrompterConsoleVm::engine() const {
    return *engine_;
}

void PrompterConsoleVm::start() {
    startRequested_ = true;
    Api::apiSendUse(AppFunction::remoteControl);
    bootWhenSignedIn();
}

// Called from start() and from each user change, in either order. All four conditions must hold:
// start() was called, no boot has run, the console is not released and the phone is known.
void PrompterConsoleVm::bootWhenSignedIn() {
    // Before the user record has arrived the channel would connect without a phone, and the
    // phone would never hear the console.
    if (!startRequested_ || booted_ || released_ || phone().isEmpty())
        return;
    booted_ = true;
    bootBoard();
}

Future<Unit> PrompterConsoleVm::bootBoard() {
    // Both flags are cleared before the engine starts, so its notifications pass and the reply
    // below is not taken for one that came after a close.
    released_ = false;
    closed_ = false;
    Future<Unit> done;
    QPointer<PrompterConsoleVm> self(this);
    // The result is ignored: speech-following mode is set even when the initialisation failed. If
    // the console was closed meanwhile the mode is left alone, but the returned future completes
    // either way, so a waiting caller does not hang.
    engine_->initYuleRemoteViewModel().then(this, [self, done](const Result<bool> &) {
        if (self && !self->closed_) {
            self->engine_->setAIMode();
            emit self->changed();
        }
        done.complete(Unit{});
    });
    return done;
}

bool PrompterConsoleVm::connected() const {
    return providers_.remote && providers_.remote->connected();
}

// aiOn_ records that listening started; the engine's own mode is checked too, so the switch shows
// off if the engine has left speech following by itself.
bool PrompterConsoleVm::aiShownOn() const {
    return aiOn_ && engine_->isAI();
}

bool PrompterConsoleVm::isPushed() const {
    return engine_->wordItem().has_value();
}

bool PrompterConsoleVm::isHolding() const {
    return rewindTimer_->isActive() || forwardTimer_->isActive();
}

// Empty when the provider, its record or the inner user is missing, which bootWhenSignedIn() reads
// as "not signed in yet".
QString PrompterConsoleVm::phone() const {
    const UserInfoProvider *user = providers_.user;
    if (!user || !user->user() || !user->user()->user)
        return {};
    return user->user()->user->phone;
}

std::optional<QString> PrompterConsoleVm::lastPushedTitle() const {
    const std::optional<WordItem> &item = engine_->wordItem();
    if (!item)
        return std::nullopt;
    const QString title = item->title.trimmed();
    if (!title.isEmpty())
        return title;
    // A blank title falls back to the id: a title of two spaces with id 42 gives "稿件 #42", and a
    // script without an id gives "稿件 #0".
    return QStringLiteral("稿件 #") + QString::number(item->id.value_or(0));
}

// Stamps the command time and emits changed(), so callers that end with it need no emit of their
// own.
void PrompterConsoleVm::touch() {
    lastCommandAt_ = Clock::instance().now();
    emit changed();
}

void PrompterConsoleVm::toast(const QString &text) const {
    ToastLayer::instance().showText(text);
}

// Saving the folder index and loading the script run side by side; a failed save is logged and
// does not hold up the push.
void PrompterConsoleVm::pushWord(qint64 id, int folderIndex) {
    SystemAbility::saveLocalStorage(QStringLiteral("folderIndex"),
                                    PreferenceValue{qint64(folderIndex)})
        .then(this, [](const Result<Unit> &saved) {
            if (!saved.ok())
                LogUtils::e(QStringLiteral("保存文件夹序号失败 %1 %2")
                                .arg(saved.error(), QStringLiteral("pushWord")));
        });
    // Taken before the request because the channel may drop or come up while the script loads.
    // Success needs it live at both ends: a channel that connects only halfway counts as not
    // pushed.
    const bool wasConnected = connected();
    touch();
    QPointer<PrompterConsoleVm> self(this);
    engine_->getTextDetail(id, {qint64(folderIndex), false, std::nullopt})
        .then(this, [self, folderIndex, wasConnected](const Result<Unit> &) {
            if (!self || self->released_)
                return;
            // The engine sends "push" whether or not the desktop could load the script (the
            // phone loads it itself), so what counts is that it went out on a live channel; a
            // failed load was shown by the service client.
            if (!wasConnected || !self->connected()) {
                self->toast(QStringLiteral("通道未连接，未推送到提词端"));
            } else {
                // Recorded only for a push reported as sent; restorePhone() sends nothing until
                // this has a value.
                self->pushedFolderIndex_ = folderIndex;
                self->toast(QStringLiteral("已推送到提词端"));
            }
        });
}

void PrompterConsoleVm::switchTo(bool forward) {
    if (!isPushed())
        return toast(kPushFirst);
    // One switch at a time: presses during a switch are dropped, so each answer moves the
    // phone exactly once and nothing piles up behind a slow service.
    if (switching_)
        return;
    switching_ = true;
    touch();
    QPointer<PrompterConsoleVm> self(this);
    engine_->switchPrompter(forward ? SwitchWordType::next : SwitchWordType::pre)
        .then(this, [self](const Result<Unit> &) {
            if (!self)
                return;
            // Cleared whatever the result was, since a failed switch would otherwise block prev()
            // and next() for good.
            self->switching_ = false;
            emit self->changed();
        });
}

void PrompterConsoleVm::prev() {
    switchTo(false);
}

void PrompterConsoleVm::next() {
    switchTo(true);
}

void PrompterConsoleVm::reset() {
    if (!isPushed())
        return toast(kPushFirst);
    engine_->reset();
    touch();
}

// Moves by -50 px. Returns silently when no script is pushed, unlike reset(): a held button calls
// this every 280 ms and would repeat the toast each time.
void PrompterConsoleVm::ff() {
    if (!isPushed())
        return;
    engine_->forwardOrBack(-kStepPx);
    touch();
}

void PrompterConsoleVm::fb() {
    if (!isPushed())
        return;
    engine_->forwardOrBack(kStepPx);
    touch();
}

Future<Unit> PrompterConsoleVm::toggleAi() {
    QPointer<PrompterConsoleVm> self(this);
    Future<Unit> done;
    // A press while listening is still starting counts as "off", so the user can cancel a slow
    // start.
    if (aiShownOn() || aiStarting_) {
        engine_->closeAI().then(this, [self, done](const Result<Unit> &) {
            if (self && !self->released_) {
                // Closing speech may leave the engine in another mode; the console stays in
                // speech-following mode with listening off.
                if (!self->engine_->isAI())
                    self->engine_->setAIMode();
                if (self->providers_.remote)
                    self->providers_.remote->updateRemoteRecord(false);
                self->aiOn_ = false;
                self->aiStarting_ = false;
                emit self->changed();
                self->toast(QStringLiteral("AI 跟读已关闭"));
            }
            done.complete(Unit{});
        });
        return done;
    }
    if (!connected()) {
        toast(QStringLiteral("请先等待中控连接成功"));
        return Future<Unit>::ready(Unit{});
    }
    // Set and announced before the asynchronous start, so the button can show the starting state
    // and a second press takes the closing branch above.
    aiStarting_ = true;
    emit changed();
    if (!engine_->isAI())
        engine_->setAIMode();
    engine_->openAI().then(this, [self, done](const Result<bool> &running) {
        if (self && !self->released_) {
            self->aiStarting_ = false;
            // A call that succeeds but answers false also counts as off; the toast and the record
            // flag are kept for a real start.
            self->aiOn_ = running.ok() && running.value();
            if (self->aiOn_) {
                if (self->providers_.remote)
                    self->providers_.remote->updateRemoteRecord(true);
                self->touch();
                self->toast(QStringLiteral("AI 跟读已开启：请用「遥控器采集」模式打开提词端"));
            }
            emit self->changed();
        }
        done.complete(Unit{});
    });
    return done;
}

// Only renews the channel of a console that is still open. After releaseConnection() the engine's
// model view is closed as well, so the user is told to enter the console again.
void PrompterConsoleVm::reconnect() {
    if (closed_)
        return toast(QStringLiteral("请重新进入中控台"));
    if (!providers_.remote)
        return;
    // The old channel is closed before init() opens one for the current phone, which is read
    // afresh here in case the user record changed.
    providers_.remote->close();
    released_ = false;
    providers_.remote->init(phone());
    toast(QStringLiteral("正在重新连接…"));
}

void PrompterConsoleVm::restorePhone() {
    // A phone that comes back after a drop needs the script and the place the desktop shows.
    if (closed_ || !isPushed() || !pushedFolderIndex_ || !providers_.remote)
        return;
    const std::optional<WordItem> &item = engine_->wordItem();
    QJsonObject value{{QStringLiteral("id"), item->id.value_or(0)},
                      {QStringLiteral("folderIndex"), *pushedFolderIndex_}};
    // A missing preference counts as false.
    const bool memory =
        SystemAbility::getLocalStorage<bool>(QStringLiteral("isMemoryHasRead")).value_or(false);
    // The script goes out before the index, because the index is a place within that script.
    providers_.remote->sendMessage(QStringLiteral("push"), phone(), value, memory);
    providers_.remote->sendMessage(QStringLiteral("current_match_index"), phone(),
                                   engine_->currentIndex());
}

void PrompterConsoleVm::releaseConnection() {
    if (released_)
        return;
    // Set ahead of closeAI(), so replies still under way in toggleAi() and pushWord() are dropped.
    // Those callbacks then no longer reset the AI flags, which is why they are cleared here. The
    // early return above makes repeated calls harmless, such as a route change followed by the
    // destructor.
    released_ = true;
    aiOn_ = false;
    aiStarting_ = false;
    stopHolds();
    engine_->closeAI();
    if (!closed_) {
        closed_ = true;
        engine_->closeModelView();
    }
    LogUtils::i(QStringLiteral("[Console] remote connection closed"));
    if (!disposed_)
        emit changed();
}

void PrompterConsoleVm::onRouteChanged(const QString &path) {
    // The match is exact: "/prompter-console" keeps the connection, while a longer path such as
    // "/prompter-console/x" releases it.
    if (path == kRoute)
        return;
    LogUtils::i(QStringLiteral("[Console] route -> \"%1\", disconnect").arg(path));
    releaseConnection();
}

// The four arrows and space return true even when no script is pushed, so the caller can treat
// them as handled.
bool PrompterConsoleVm::onKey(int key) {
    switch (key) {
    case Qt::Key_Left:
        prev();
        return true;
    case Qt::Key_Right:
        next();
        return true;
    case Qt::Key_Up:
        ff();
        return true;
    case Qt::Key_Down:
        fb();
        return true;
    case Qt::Key_Space:
        return true; // always in speech following, where play and pause do not apply
    default:
        return false;
    }
}

// The first step comes at once and the repeats follow the timer: holding for 600 ms steps at 0,
// 280 and 560 ms, which is 150 px. Stopping first restarts the interval if the timer was already
// running.
void PrompterConsoleVm::startHold(ClockTimer *timer, void (PrompterConsoleVm::*step)()) {
    (this->*step)();
    timer->stop();
    timer->start(kHoldRepeatMs);
}

void PrompterConsoleVm::rewindDown() {
    startHold(rewindTimer_, &PrompterConsoleVm::ff);
}

void PrompterConsoleVm::rewindUp() {
    rewindTimer_->stop();
}

void PrompterConsoleVm::forwardDown() {
    startHold(forwardTimer_, &PrompterConsoleVm::fb);
}

void PrompterConsoleVm::forwardUp() {
    forwardTimer_->stop();
}

void PrompterConsoleVm::stopHolds() {
    rewindTimer_->stop();
    forwardTimer_->stop();
}

bool PrompterConsoleVm::syncSettings(const ModelLiveConfig &config) {
    BoardViewModel &engine = *engine_;
    // Returns early when all four values already match, so repeated calls cause no new layout. The
    // line position is cast to double here and in the setter below, which keeps the comparison
    // exact for a value set from here.
    if (closed_ || (engine.speedValue() == config.speedValue &&
                    engine.fontSizeValue() == config.fontSizeValue &&
                    engine.boardScreenDirection() == config.boardScreenDirection &&
                    engine.dashedTop() == double(config.sublinePositionValue)))
        return false;
    engine.setCurrentScreenValueAndCurrentFontValueAndDashedTop(
        config.boardScreenDirection, config.fontSizeValue, config.speedValue,
        double(config.sublinePositionValue));
    // Laid out again in place; a step of nothing would also tell the phone the place it has.
    if (!engine.segments().isEmpty())
        engine.scrollIfNeeded(engine.currentIndex(), kRelayoutMs);
    return true;
}
