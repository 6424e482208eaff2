/*
 * Each fadeTo() records where and when the fade starts, and the timer ticks in step() set the
 * effect's opacity from the time elapsed since then.
 */
#include "core/utils/opacity_fade.h"

#include "core/utils/clock.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <cmath>

OpacityFade::OpacityFade(QWidget *widget, qreal opacity)
    : QObject(widget)
    , effect_(new QGraphicsOpacityEffect(widget))
    , timer_(new ClockTimer(this)) {
    effect_->setOpacity(opacity);
    widget->setGraphicsEffect(effect_);
    connect(timer_, &ClockTimer::timeout, this, &OpacityFade::step);
}

qreal OpacityFade::opacity() const {
    return effect_ ? effect_->opacity() : 0;
}

bool OpacityFade::isRunning() const {
    return timer_->isActive();
}

void OpacityFade::fadeTo(qreal target, int fullMs, std::function<void()> done) {
    from_ = opacity();
    target_ = target;
    startMs_ = Clock::instance().monotonicMs();
    // The duration scales with the distance: from 0.4 to 1 at fullMs 250 takes 150 ms. The minimum
    // of 1 avoids a division by zero in step() when the target is already reached; done still
    // waits for a tick.
    durationMs_ = std::max<qint64>(1, std::llround(std::abs(target - from_) * fullMs));
    done_ = std::move(done);
    timer_->start(tickMs);
}

void OpacityFade::step() {
    const qint64 elapsed = Clock::instance().monotonicMs() - startMs_;
    const qreal progress = std::clamp(qreal(elapsed) / qreal(durationMs_), qreal(0), qreal(1));
    if (effect_)
        effect_->setOpacity(from_ + (target_ - from_) * progress);
    if (progress < 1)
        return;
    timer_->stop();
    // The timer is stopped and done_ emptied first, so the action may start another fade.
    if (std::function<void()> done = std::exchange(done_, {}))
        done();
}
