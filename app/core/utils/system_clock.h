/*
 * Declares the Clock that runs on the system's time and Qt's timers.
 */
#pragma once

#include "core/utils/clock.h"

#include <QElapsedTimer>
#include <QHash>

class QTimer;

// The real clock: local time and QTimer-driven timers.
class SystemClock final : public Clock {
public:
    SystemClock();
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    qint64 monotonicUs() const override;

protected:
    void arm(ClockTimer *timer, int ms) override;
    void disarm(ClockTimer *timer) override;

private:
    // Started in the constructor; monotonic readings count from there, unaffected by wall clock
    // changes.
    QElapsedTimer elapsed_;
};
