/*
 * Holds the latest action and restarts one single-shot timer on every call, so earlier actions are
 * overwritten before fire() can run them.
 */
#include "core/utils/de_bouncer.h"

#include "core/utils/clock.h"

DeBouncer::DeBouncer(int milliseconds)
    : milliseconds_(milliseconds) {}

DeBouncer::~DeBouncer() = default;

bool DeBouncer::isPending() const {
    return timer_ && timer_->isActive();
}

void DeBouncer::debounce(std::function<void()> action) {
    if (!timer_) {
        timer_ = std::make_unique<ClockTimer>();
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &ClockTimer::timeout, timer_.get(), [this] { fire(); });
    }
    action_ = std::move(action);
    // With 300 ms, calls at 0, 100 and 200 lead to one run at 500.
    timer_->start(milliseconds_);
}

void DeBouncer::fire() {
    // Taken out first: the action may debounce again.
    const std::function<void()> action = std::move(action_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    action_ = nullptr;
    if (action)
        action();
}
