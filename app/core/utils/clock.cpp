/*
 * Hands out the current clock and builds timers, one-shot actions and delayed futures on it. A
 * ClockTimer keeps the clock it was made under, arms itself there on start() and waits for that
 * clock to call fire(). delay() is a singleShot() that completes a future.
 */
#include "core/utils/clock.h"

#include "core/utils/system_clock.h"

namespace {
Clock *installedClock = nullptr;
}

Clock &Clock::instance() {
    static SystemClock systemClock;
    return installedClock ? *installedClock : systemClock;
}

void Clock::setInstance(Clock *clock) { installedClock = clock; }

void Clock::singleShot(int ms, QObject *context, std::function<void()> action) {
    auto *timer = new ClockTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, action = std::move(action)] {
        // Scheduled before the action, which may destroy context and the timer with it.
        timer->deleteLater();
        action();
    });
    timer->start(ms);
}

Future<Unit> Clock::delay(int ms, QObject *context) {
    Future<Unit> future;
    singleShot(ms, context, [future] { future.complete(Unit{}); });
    return future;
}

ClockTimer::ClockTimer(QObject *parent) : QObject(parent), clock_(&Clock::instance()) {}

ClockTimer::~ClockTimer() {
    if (active_)
        clock_->disarm(this);
}

void ClockTimer::start() {
    if (active_)
        clock_->disarm(this);
    active_ = true;
    clock_->arm(this, intervalMs_);
}

void ClockTimer::start(int ms) {
    intervalMs_ = ms;
    start();
}

void ClockTimer::stop() {
    if (!active_)
        return;
    active_ = false;
    clock_->disarm(this);
}

void ClockTimer::fire() {
    if (!active_)
        return;
    if (singleShot_) {
        active_ = false;
        clock_->disarm(this);
    } else {
        clock_->arm(this, intervalMs_);
    }
    // Emitted last: a slot may stop, restart or delete the timer, and no member is read
    // afterwards.
    Q_EMIT timeout();
}
