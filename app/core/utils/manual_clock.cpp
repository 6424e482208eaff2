/*
 * Keeps armed timers in a list and fires those due as advance() moves an elapsed-time counter
 * forward.
 */
#include "core/utils/manual_clock.h"

#include <algorithm>

ManualClock::ManualClock(QDateTime start) : start_(std::move(start)) {}

QDateTime ManualClock::now() const { return start_.addMSecs(elapsedMs_); }

// Shifts the start instead of the elapsed time, so pending deadlines stay put.
void ManualClock::setNow(const QDateTime &now) { start_ = now.addMSecs(-elapsedMs_); }

void ManualClock::advance(qint64 ms) {
    const qint64 target = elapsedMs_ + ms;
    while (true) {
        auto due = std::min_element(entries_.begin(), entries_.end(), [](const Entry &a, const Entry &b) {
            return a.deadlineMs != b.deadlineMs ? a.deadlineMs < b.deadlineMs : a.order < b.order;
        });
        if (due == entries_.end() || due->deadlineMs > target)
            break;
        // Time stops at each deadline, so a repeating 25 ms timer fires four times in
        // advance(100). After stall() a deadline may lie behind, and max keeps time from running
        // back.
        elapsedMs_ = std::max(elapsedMs_, due->deadlineMs);
        ClockTimer *timer = due->timer;
        // Removed before firing, because fire() may arm or disarm timers and so change the list.
        entries_.erase(due);
        timer->fire();
    }
    elapsedMs_ = target;
}

void ManualClock::arm(ClockTimer *timer, int ms) {
    disarm(timer);
    entries_.append({timer, elapsedMs_ + std::max(0, ms), nextOrder_++});
}

void ManualClock::disarm(ClockTimer *timer) {
    entries_.removeIf([timer](const Entry &entry) { return entry.timer == timer; });
}
