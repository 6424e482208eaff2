#pragma once

#include "core/utils/clock.h"

#include <QList>

// A clock that only moves when told to. Tests install it with Clock::setInstance and call
// advance(); due timers fire in deadline order, each at its own moment.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 3), QTime(9, 0, 0)));

    QDateTime now() const override;
    qint64 monotonicMs() const override { return elapsedMs_; }

    void setNow(const QDateTime &now);
    // Moves time forward by ms, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Moves time forward by ms without firing anything, as while the event loop is blocked:
    // what fell due fires late, at the next advance, in deadline order.
    void stall(qint64 ms) { elapsedMs_ += ms; }
    int pendingTimers() const { return int(entries_.size()); }

protected:
    void arm(ClockTimer *timer, int ms) override;
    void disarm(ClockTimer *timer) override;

private:
    struct Entry {
        ClockTimer *timer;
        qint64 deadlineMs;
        quint64 order;
    };

    QDateTime start_;
    qint64 elapsedMs_ = 0;
    quint64 nextOrder_ = 0;
    QList<Entry> entries_;
};
