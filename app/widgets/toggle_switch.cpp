/*
 * Paints a switch from one boolean and flips it from the mouse or the keyboard; both inputs meet
 * in flip(), the one place that emits toggled.
 */
#include "widgets/toggle_switch.h"

#include "main/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QWidget(parent) {
    setFixedSize(trackWidth, trackHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ToggleSwitch::setChecked(bool checked) {
    checked_ = checked;
    update();
}

void ToggleSwitch::flip() {
    checked_ = !checked_;
    update();
    // The state is stored first, so a slot that calls isChecked() already sees the new value.
    emit toggled(checked_);
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the 1.5-wide outline at the widget's edge. From 46 x 26 it gives a
    // 44 x 24 track and a radius of 12.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    painter.setPen(checked_ ? Qt::NoPen : QPen(QColor(0x79, 0x74, 0x7E), 1.5));
    painter.setBrush(checked_ ? QColor::fromRgba(AppTheme::seedColor) : QColor(0xE6, 0xE8, 0xEB));
    painter.drawRoundedRect(track, radius, radius);
    // With that radius the thumb's is 9 when on and 6 when off, centred at x = 33 or x = 13.
    const double thumbRadius = checked_ ? radius - 3 : radius - 6;
    const double x = checked_ ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(checked_ ? QColor(Qt::white) : QColor(0x79, 0x74, 0x7E));
    painter.drawEllipse(QPointF(x, track.center().y()), thumbRadius, thumbRadius);
}

// A press dragged off the switch before the release changes nothing.
void ToggleSwitch::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        flip();
}

void ToggleSwitch::keyPressEvent(QKeyEvent *event) {
    // Auto-repeat is left out so that a held key flips the switch once.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) &&
        !event->isAutoRepeat()) {
        flip();
        return;
    }
    QWidget::keyPressEvent(event);
}
