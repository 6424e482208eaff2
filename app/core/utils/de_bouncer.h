#pragma once

#include <functional>
#include <memory>

class ClockTimer;

// Runs only the last action of a burst, `milliseconds` after the last call. Dropping the
// debouncer with its owner cancels a pending action, so it never runs after its screen is gone.
class DeBouncer {
public:
    explicit DeBouncer(int milliseconds);
    ~DeBouncer();
    DeBouncer(const DeBouncer &) = delete;
    DeBouncer &operator=(const DeBouncer &) = delete;

    int milliseconds() const { return milliseconds_; }
    bool isPending() const;
    void debounce(std::function<void()> action);

private:
    void fire();

    const int milliseconds_;
    std::unique_ptr<ClockTimer> timer_; // made on first use, so it follows the installed clock
    std::function<void()> action_;
};
