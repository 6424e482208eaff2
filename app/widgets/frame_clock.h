#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QScreen;
class QWindow;

// The frame clock of one window: every moving surface in it asks here for its next frame, and
// all that asked get it together, once per refresh of the screen the window is on. Qt's own
// update requests are not used for this: on X11 they come every 5 ms whatever the screen
// shows, and each one repaints the whole window instead of what moved.
// Pacing follows real time (the display's); the frame's time stamp comes from the injectable
// clock, so what a frame moves follows the clock tests drive.
class FrameClock : public QObject {
    Q_OBJECT
public:
    // Used when the screen reports no usable rate.
    static constexpr qreal kFallbackRefreshHz = 60;

    // The window's clock, made on first use; it lives as long as the window.
    static FrameClock *of(QWindow *window);

    // Asks for one frame() at the next refresh; any number of calls before it make one frame.
    void requestFrame();
    bool isFramePending() const { return timer_.isActive(); }
    qreal refreshRate() const { return refreshHz_; }
    // The refresh rate a screen reports, or the fallback when it reports nothing usable.
    static qreal usableRefreshRate(const QScreen *screen);

Q_SIGNALS:
    // One frame, with its time stamp in microseconds on the clock's monotonic scale.
    void frame(qint64 timestampUs);

private:
    explicit FrameClock(QWindow *window);
    void followScreen(QScreen *screen);
    void deliver();
    qint64 intervalUs() const;

    QPointer<QWindow> window_;
    QPointer<QScreen> screen_;
    QMetaObject::Connection rateConnection_;
    qreal refreshHz_ = kFallbackRefreshHz;
    QTimer timer_;
    QElapsedTimer real_;
    // When the next frame is due on the real scale; frames stay on this grid while they run.
    qint64 nextDueUs_ = 0;
};
