/*
 * Drives one libmpv instance through asynchronous requests and mirrors its reported state. The
 * constructor observes the properties and installs a wakeup callback; that callback posts
 * drainEvents() to the player's thread, which empties the event queue, updates state_ and emits
 * the signals. Setters therefore do not touch state_: a change shows only once the library reports
 * it. The exception is open(), which clears the ended flag itself. Without a core the requests do
 * nothing, and open() returns an error.
 */
#include "services/media/mpv_player.h"

#include "core/utils/log_utils.h"
#include "services/media/mpv_core.h"

#include <QPointer>

#include "services/media/mpv_library.h"

#include <cstring>

namespace {
// Handed to the library's wakeup callback, which runs on one of its threads.
struct WakeupTarget {
    QPointer<MpvPlayer> player;
};

// Needs a loaded library, so it is called only where a core exists.
QString errorText(int status) {
    return QString::fromUtf8(mpvLibrary().error_string(status));
}
} // namespace

MpvPlayer::MpvPlayer(QObject *parent)
    : QObject(parent)
    , core_(MpvCore::create()) {
    if (!core_)
        return;
    mpv_handle *handle = core_->handle();
    // The formats must match how onProperty() reads the data: a flag as int, a number as double.
    // The reply id stays 0 because onProperty() tells the properties apart by name. A new property
    // needs a line here and a branch there.
    mpvLibrary().observe_property(handle, 0, "pause", MPV_FORMAT_FLAG);
    mpvLibrary().observe_property(handle, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpvLibrary().observe_property(handle, 0, "eof-reached", MPV_FORMAT_FLAG);
    mpvLibrary().observe_property(handle, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpvLibrary().observe_property(handle, 0, "duration", MPV_FORMAT_DOUBLE);
    mpvLibrary().observe_property(handle, 0, "volume", MPV_FORMAT_DOUBLE);
    mpvLibrary().observe_property(handle, 0, "mute", MPV_FORMAT_FLAG);
    // The destructor removes the callback (the library waits for a running one) before the
    // target goes.
    auto *target = new WakeupTarget{this};
    connect(this, &QObject::destroyed, this, [target] { delete target; });
    mpvLibrary().set_wakeup_callback(
        handle,
        [](void *data) {
            auto *wakeup = static_cast<WakeupTarget *>(data);
            // libmpv forbids calling its client functions inside this callback, so it only posts.
            // Queued delivery runs drainEvents() on the player's thread, where state_ needs no
            // lock.
            QMetaObject::invokeMethod(
                wakeup->player.data(),
                [player = wakeup->player] {
                    if (player)
                        player->drainEvents();
                },
                Qt::QueuedConnection);
        },
        target);
}

// A video output may still share the core, so the instance can outlive the player and would go on
// waking a target that is gone.
MpvPlayer::~MpvPlayer() {
    if (core_)
        mpvLibrary().set_wakeup_callback(core_->handle(), nullptr, nullptr);
}

Result<Unit> MpvPlayer::open(const QString &url) {
    if (!core_)
        return fail(QStringLiteral("播放器不可用"));
    const QByteArray address = url.toUtf8();
    // libmpv reads the arguments up to the terminating null pointer; address must live until the
    // command returns, as the array only points into it.
    const char *command[] = {"loadfile", address.constData(), "replace", nullptr};
    const int status = mpvLibrary().command(core_->handle(), command);
    if (status < 0)
        return fail(errorText(status));
    // The library's own report arrives later through drainEvents(). Until then a stale true would
    // make togglePause() seek to the start of the new media.
    state_.ended = false;
    return Unit{};
}

void MpvPlayer::play() {
    setFlag("pause", false);
}

void MpvPlayer::pause() {
    setFlag("pause", true);
}

void MpvPlayer::togglePause() {
    // At the end there is nothing left to resume, so toggling replays from the start.
    if (state_.ended) {
        seek(0);
        play();
        return;
    }
    setFlag("pause", !state_.paused);
}

void MpvPlayer::seek(double seconds) {
    if (!core_)
        return;
    // Negative targets become the start, and the text has millisecond precision: -4 gives "0.000",
    // 12.3456 gives "12.346".
    const QByteArray target = QByteArray::number(qMax(0.0, seconds), 'f', 3);
    const char *command[] = {"seek", target.constData(), "absolute", nullptr};
    mpvLibrary().command_async(core_->handle(), 0, command);
}

void MpvPlayer::setVolume(double volume) {
    if (!core_)
        return;
    double value = qBound(0.0, volume, 100.0);
    mpvLibrary().set_property_async(core_->handle(), 0, "volume", MPV_FORMAT_DOUBLE, &value);
}

void MpvPlayer::setMuted(bool muted) {
    setFlag("mute", muted);
}

void MpvPlayer::setFlag(const char *name, bool value) {
    if (!core_)
        return;
    // MPV_FORMAT_FLAG is read through an int pointer, so the address of the bool would not do.
    int flag = value ? 1 : 0;
    mpvLibrary().set_property_async(core_->handle(), 0, name, MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::drainEvents() {
    if (!core_)
        return;
    bool changed = false;
    // One wakeup can stand for several events, so the queue is read until it is empty.
    for (;;) {
        // A timeout of 0 returns at once. The event and its data are valid only until the next
        // wait_event call, so each is used up within its turn of the loop.
        mpv_event *event = mpvLibrary().wait_event(core_->handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE:
            onProperty(*static_cast<mpv_event_property *>(event->data));
            changed = true;
            break;
        case MPV_EVENT_FILE_LOADED:
            Q_EMIT fileLoaded();
            break;
        case MPV_EVENT_END_FILE:
            onEndFile(*static_cast<mpv_event_end_file *>(event->data));
            break;
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *message = static_cast<mpv_event_log_message *>(event->data);
            LogUtils::w(QStringLiteral("[CourseVideo][mpv] %1: %2")
                            .arg(QString::fromUtf8(message->prefix),
                                 QString::fromUtf8(message->text).trimmed()));
            break;
        }
        default:
            break;
        }
    }
    // One signal covers the whole batch: a new position and duration in the same pass give a
    // single stateChanged, after any fileLoaded or loadFailed of that pass.
    if (changed)
        Q_EMIT stateChanged();
}

void MpvPlayer::onProperty(const mpv_event_property &property) {
    // A property without a value, such as the position when nothing is loaded, arrives with
    // MPV_FORMAT_NONE. Flags then read false and numbers 0, while the volume keeps its last value.
    const bool present = property.format != MPV_FORMAT_NONE && property.data;
    const auto flag = [&] { return present && *static_cast<int *>(property.data) != 0; };
    const auto number = [&] { return present ? *static_cast<double *>(property.data) : 0.0; };
    if (std::strcmp(property.name, "pause") == 0)
        state_.paused = flag();
    else if (std::strcmp(property.name, "paused-for-cache") == 0)
        state_.buffering = flag();
    else if (std::strcmp(property.name, "eof-reached") == 0)
        state_.ended = flag();
    else if (std::strcmp(property.name, "time-pos") == 0)
        state_.positionS = number();
    else if (std::strcmp(property.name, "duration") == 0)
        state_.durationS = number();
    else if (std::strcmp(property.name, "volume") == 0)
        state_.volume = present ? number() : state_.volume;
    else if (std::strcmp(property.name, "mute") == 0)
        state_.muted = flag();
}

// A file also ends by playing out or by being replaced through open(); neither is a failure, and
// the error code has a meaning only for the error reason.
void MpvPlayer::onEndFile(const mpv_event_end_file &endFile) {
    if (endFile.reason != MPV_END_FILE_REASON_ERROR)
        return;
    Q_EMIT loadFailed(errorText(endFile.error));
}
