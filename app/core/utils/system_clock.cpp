/*
 * Drives each ClockTimer through a single-shot QTimer that is its child, so the two are destroyed
 * together and no table of timers is needed.
 */
#include "core/utils/system_clock.h"

#include <QTimer>

namespace {
// The QTimer that backs a ClockTimer lives as its child under this name.
constexpr const char *kBackingTimerName = "clock_backing_timer";
} // namespace

SystemClock::SystemClock() { elapsed_.start(); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::monotonicMs() const { return elapsed_.elapsed(); }

qint64 SystemClock::monotonicUs() const { return elapsed_.nsecsElapsed() / 1000; }

// The first call creates the backing timer and later ones reuse it. Starting a running QTimer
// restarts it, so arming again replaces the earlier deadline. A negative delay counts as 0.
void SystemClock::arm(ClockTimer *timer, int ms) {
    auto *backing = timer->findChild<QTimer *>(kBackingTimerName, Qt::FindDirectChildrenOnly);
    if (!backing) {
        backing = new QTimer(timer);
        backing->setObjectName(kBackingTimerName);
        backing->setSingleShot(true);
        backing->setTimerType(Qt::PreciseTimer);
        QObject::connect(backing, &QTimer::timeout, timer, [timer] { timer->fire(); });
    }
    backing->start(qMax(0, ms));
}

void SystemClock::disarm(ClockTimer *timer) {
    if (auto *backing = timer->findChild<QTimer *>(kBackingTimerName, Qt::FindDirectChildrenOnly))
        backing->stop();
}
