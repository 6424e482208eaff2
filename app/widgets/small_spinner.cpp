/*
 * Paints a 270-degree arc at an angle that a timer advances; the show and hide events start and
 * stop that timer, and the angle is kept between them.
 */
#include "widgets/small_spinner.h"

#include "core/utils/clock.h"
#include "main/app_theme.h"

#include <QPainter>

namespace {
// Twelve steps of 30 degrees make a full turn, so one takes 12 * 50 = 600 ms.
constexpr int tickMs = 50;
constexpr int stepDegrees = 30;
} // namespace

SmallSpinner::SmallSpinner(int size, QWidget *parent)
    : QWidget(parent)
    , timer_(new ClockTimer(this)) {
    setFixedSize(size, size);
    timer_->setInterval(tickMs);
    connect(timer_, &ClockTimer::timeout, this, [this] {
        angle_ = (angle_ + stepDegrees) % 360;
        update();
    });
}

bool SmallSpinner::isTurning() const {
    return timer_->isActive();
}

void SmallSpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppTheme::seedColor), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt takes sixteenths of a degree, positive counter-clockwise, so the minus sign makes a
    // growing angle turn clockwise.
    painter.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -angle_ * 16, 270 * 16);
}

void SmallSpinner::showEvent(QShowEvent *event) {
    timer_->start();
    QWidget::showEvent(event);
}

void SmallSpinner::hideEvent(QHideEvent *event) {
    timer_->stop();
    QWidget::hideEvent(event);
}
