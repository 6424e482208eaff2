#pragma once

#include "core/async/future.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class ClockTimer;

// Every delay and timer of the program goes through the clock, so tests can replace it with a
// ManualClock and advance time instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Milliseconds on a monotonic scale, for measuring intervals.
    virtual qint64 monotonicMs() const = 0;
    // The same scale in microseconds, for frame time stamps; clocks without a finer source
    // give whole milliseconds.
    virtual qint64 monotonicUs() const { return monotonicMs() * 1000; }

    static Clock &instance();
    // Installs a clock for the whole program; nullptr returns to the system clock.
    static void setInstance(Clock *clock);

    // Runs action once after `ms`, unless context is destroyed first.
    static void singleShot(int ms, QObject *context, std::function<void()> action);
    static Future<Unit> delay(int ms, QObject *context);

protected:
    friend class ClockTimer;
    virtual void arm(ClockTimer *timer, int ms) = 0;
    virtual void disarm(ClockTimer *timer) = 0;
};

// A QTimer-like timer driven by the clock that was installed when it was made.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
    bool isSingleShot() const { return singleShot_; }
    void setInterval(int ms) { intervalMs_ = ms; }
    int interval() const { return intervalMs_; }
    bool isActive() const { return active_; }

    void start();
    void start(int ms);
    void stop();

Q_SIGNALS:
    void timeout();

private:
    friend class SystemClock;
    friend class ManualClock;
    void fire();

    Clock *clock_;
    int intervalMs_ = 0;
    bool singleShot_ = false;
    bool active_ = false;
};
