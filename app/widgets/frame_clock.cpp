#include "widgets/frame_clock.h"

#include "core/utils/clock.h"

#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {
// Rates outside this range are a platform's placeholder, not a screen's.
constexpr qreal kMinRefreshHz = 20;
constexpr qreal kMaxRefreshHz = 500;
} // namespace

FrameClock *FrameClock::of(QWindow *window) {
    if (!window)
        return nullptr;
    if (auto *clock = window->findChild<FrameClock *>(QString(), Qt::FindDirectChildrenOnly))
        return clock;
    return new FrameClock(window);
}

FrameClock::FrameClock(QWindow *window)
    : QObject(window)
    , window_(window) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FrameClock::deliver);
    connect(window, &QWindow::screenChanged, this, &FrameClock::followScreen);
    followScreen(window->screen());
    real_.start();
}

qreal FrameClock::usableRefreshRate(const QScreen *screen) {
    const qreal rate = screen ? screen->refreshRate() : 0;
    if (!std::isfinite(rate) || rate < kMinRefreshHz || rate > kMaxRefreshHz)
        return kFallbackRefreshHz;
    return rate;
}

void FrameClock::followScreen(QScreen *screen) {
    disconnect(rateConnection_);
    screen_ = screen;
    refreshHz_ = usableRefreshRate(screen);
    if (screen)
        rateConnection_ = connect(screen, &QScreen::refreshRateChanged, this,
                                  [this] { refreshHz_ = usableRefreshRate(screen_); });
}

qint64 FrameClock::intervalUs() const {
    return qint64(std::llround(1e6 / refreshHz_));
}

void FrameClock::requestFrame() {
    if (timer_.isActive())
        return;
    // After a rest the frame waits for the next refresh as a synchronised swap would, so a
    // burst of requests right after an input event still makes one frame.
    const qint64 nowUs = real_.nsecsElapsed() / 1000;
    const qint64 waitUs = nextDueUs_ > nowUs ? nextDueUs_ - nowUs : intervalUs();
    // Whole milliseconds, rounded up: a frame never comes before its refresh.
    timer_.start(int((waitUs + 999) / 1000));
}

void FrameClock::deliver() {
    const qint64 nowUs = real_.nsecsElapsed() / 1000;
    const qint64 interval = intervalUs();
    // Running frames keep their grid, so late timers do not slow the rate down; the first
    // frame after a rest starts a new grid.
    nextDueUs_ = nowUs - nextDueUs_ < interval ? nextDueUs_ + interval : nowUs + interval;
    Q_EMIT frame(Clock::instance().monotonicUs());
}
