#pragma once

#include <QWidget>

class ClockTimer;
class CourseIconView;
class MpvPlayer;
class QLabel;
class QSlider;
class QToolButton;

// The player's control bar over the bottom of the video: play/pause, position and length,
// a seek bar, mute and volume. It shows while the pointer moves over the player or while
// playback is paused, and hides 3 s after the pointer last moved during playback.
class CoursePlayerControls : public QWidget {
    Q_OBJECT
public:
    static constexpr int hideAfterMs = 3000;
    static constexpr int barHeight = 52;

    CoursePlayerControls(MpvPlayer *player, QWidget *parent = nullptr);
    // The pointer moved over the player.
    void wake();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    static QString clockText(double seconds);

    MpvPlayer *player_;
    QToolButton *playPause_;
    CourseIconView *playPauseIcon_;
    QLabel *time_;
    QSlider *seek_;
    QToolButton *mute_;
    CourseIconView *muteIcon_;
    QSlider *volume_;
    ClockTimer *hideTimer_;
    bool seeking_ = false;
};
