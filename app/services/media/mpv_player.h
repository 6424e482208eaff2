#pragma once

#include "core/async/result.h"

#include <QObject>
#include <QString>

#include <memory>

class MpvCore;
struct mpv_event_end_file;
struct mpv_event_property;

// What the control bar shows of a playback.
struct MediaPlayerState {
    bool paused = false;
    bool buffering = false;
    bool ended = false;
    double positionS = 0;
    double durationS = 0;
    double volume = 100;
    bool muted = false;
};

// A media player on libmpv: opens an address, plays, pauses, seeks and sets the volume; its
// state arrives as the library reports it. A video output (MpvVideoOutput) draws its picture.
class MpvPlayer : public QObject {
    Q_OBJECT
public:
    explicit MpvPlayer(QObject *parent = nullptr);
    ~MpvPlayer() override;

    // False when the library could not be started (logged); every call is then a no-op.
    bool isValid() const { return core_ != nullptr; }
    std::shared_ptr<MpvCore> core() const { return core_; }

    // Opens the media; playback starts when it is open. Fails only when the request itself
    // is refused; a media that cannot be loaded is reported by loadFailed.
    Result<Unit> open(const QString &url);
    void play();
    void pause();
    void togglePause();
    void seek(double seconds);
    void setVolume(double volume);
    void setMuted(bool muted);

    const MediaPlayerState &state() const { return state_; }

Q_SIGNALS:
    void stateChanged();
    void fileLoaded();
    void loadFailed(const QString &error);

private:
    void drainEvents();
    void onProperty(const mpv_event_property &property);
    void onEndFile(const mpv_event_end_file &endFile);
    void setFlag(const char *name, bool value);

    std::shared_ptr<MpvCore> core_;
    MediaPlayerState state_;
    bool wakeupPending_ = false;
};
