/*
 * Draws a three-quarter arc that a timer turns while the widget is shown. The show and hide events
 * start and stop the timer, so a hidden spinner asks for no repaints and later goes on from the
 * angle it had.
 */
#include "widgets/progress_spinner.h"

#include "core/utils/clock.h"
#include "main/app_theme.h"

#include <QPainter>

namespace {
constexpr int kTickMs = 50;
constexpr int kStepDegrees = 30;
} // namespace

ProgressSpinner::ProgressSpinner(QWidget *parent)
    : QWidget(parent)
    , tick_(new ClockTimer(this)) {
    setFixedSize(side, side);
    connect(tick_, &ClockTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees, 50 ms apart, make one turn in 600 ms.
        angle_ = (angle_ + kStepDegrees) % 360;
        update();
    });
}

void ProgressSpinner::showEvent(QShowEvent *event) {
    tick_->start(kTickMs);
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent *event) {
    tick_->stop();
    QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppTheme::seedColor), 3, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts sixteenths of a degree counter-clockwise, so the negated angle turns the arc
    // clockwise. The inset keeps the 3-pixel pen inside the widget.
    painter.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -angle_ * 16, 270 * 16);
}
