#pragma once

#include <QGraphicsOpacityEffect>
#include <QObject>
#include <QPointer>

#include <functional>

class ClockTimer;
class QWidget;

// Fades one widget on the injectable clock through the one opacity effect it installs on it.
// A new fade takes over from the running one at the opacity reached (its completion action is
// dropped), so a fade-out that starts while the fade-in still runs, as after a stall of the
// event loop, never replaces an effect that a timer still drives. Progress follows the clock's
// time, not the number of ticks: after a stall the fade is where the time says.
class OpacityFade : public QObject {
    Q_OBJECT
public:
    // Installs the effect at `opacity`; the widget owns both the effect and this object.
    OpacityFade(QWidget *widget, qreal opacity);

    // Fades to `target` at the speed of a whole fade per fullMs, then runs done.
    void fadeTo(qreal target, int fullMs, std::function<void()> done = {});
    qreal opacity() const;
    bool isRunning() const;
    QGraphicsOpacityEffect *effect() const { return effect_; }

    static constexpr int tickMs = 25;

private:
    void step();

    QPointer<QGraphicsOpacityEffect> effect_;
    ClockTimer *timer_;
    qreal from_ = 0;
    qreal target_ = 0;
    qint64 startMs_ = 0;
    qint64 durationMs_ = 1;
    std::function<void()> done_;
};
