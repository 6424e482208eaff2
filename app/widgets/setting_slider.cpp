/*
 * Converts between pixel positions and values in a range, draws the result and reports what the
 * user does. Mouse and key handlers share moveTo for a new value and finish for the end of a
 * gesture, while setValue and setRange only store and repaint. dragging_ and keyStepping_ mark the
 * gesture under way; they decide whether the bubble shows and whether a release means anything.
 */
#include "widgets/setting_slider.h"

#include "main/app_theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const QColor kSeed = QColor::fromRgba(AppTheme::seedColor);
constexpr int kHeight = 36;
} // namespace

// divisions is raised to at least 1 because step() divides by it.
SettingSlider::SettingSlider(double minimum, double maximum, int divisions, QWidget *parent)
    : QWidget(parent)
    , minimum_(minimum)
    , maximum_(maximum)
    , divisions_(std::max(1, divisions))
    , value_(minimum) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The value is kept even if it now lies outside the range; positionOf limits it for drawing, and
// the user's next move brings it back in. minimum must not exceed maximum, as std::clamp requires.
void SettingSlider::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    update();
}

void SettingSlider::setValue(double value) {
    value_ = value;
    update();
}

// Steps are counted from minimum_, not from zero. A range of 10 to 20 with 4 divisions has a step
// of 2.5, so 13 is 1.2 steps in, rounds to 1 and gives 12.5.
double SettingSlider::snapped(double value) const {
    const double clamped = std::clamp(value, minimum_, maximum_);
    const double steps = std::round((clamped - minimum_) / step());
    // Keeps rounding error from passing maximum_. The argument order matters: an empty range makes
    // the step count 0/0, a NaN, and std::min then returns its first argument, maximum_.
    return std::min(maximum_, minimum_ + steps * step());
}

// The thumb's centre travels from one radius inside the left edge to one inside the right. At
// width 220 the span is 200, so x 60 is a quarter of the way; on a range of 0 to 10 in 10
// divisions that is 2.5, which rounds to 3.
double SettingSlider::valueAt(double x) const {
    const double radius = thumbDiameter / 2.0;
    // The floor of 1 avoids dividing by zero or a negative span when the widget is no wider than
    // the thumb.
    const double span = std::max(1.0, width() - 2 * radius);
    const double t = std::clamp((x - radius) / span, 0.0, 1.0);
    return snapped(minimum_ + t * (maximum_ - minimum_));
}

// The reverse of valueAt but without snapping, so a value off the grid sits between two steps. An
// empty range puts the thumb at the left end.
double SettingSlider::positionOf(double value) const {
    const double radius = thumbDiameter / 2.0;
    const double span = std::max(1.0, width() - 2 * radius);
    const double t = maximum_ > minimum_ ? (std::clamp(value, minimum_, maximum_) - minimum_) /
                                               (maximum_ - minimum_)
                                         : 0.0;
    return radius + t * span;
}

void SettingSlider::setValueLabel(std::function<QString(double)> label) {
    valueLabel_ = std::move(label);
    // sizeHint depends on whether a label is set, so the layout has to ask again.
    updateGeometry();
    update();
}

QString SettingSlider::shownValueLabel() const {
    if (!valueLabel_ || !(dragging_ || keyStepping_))
        return {};
    return valueLabel_(value_);
}

// With a label the height goes from 36 to 88. The bubble's 26 is added twice because the track is
// drawn at half the height, so only half of the extra room ends up above it.
QSize SettingSlider::sizeHint() const {
    // The bubble needs room above the track.
    return {200, kHeight + (valueLabel_ ? 2 * valueLabelHeight : 0)};
}

void SettingSlider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    const double radius = thumbDiameter / 2.0;
    const double thumb = positionOf(value_);
    QColor inactive = kSeed;
    inactive.setAlpha(110);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inactive);
    painter.drawRoundedRect(
        QRectF(radius, middle - trackHeight / 2.0, width() - 2 * radius, trackHeight),
        trackHeight / 2.0, trackHeight / 2.0);
    painter.setBrush(kSeed);
    // Covers the full track from its left end to the thumb's centre; the thumb drawn later hides
    // the joint.
    painter.drawRoundedRect(QRectF(radius, middle - trackHeight / 2.0, thumb - radius, trackHeight),
                            trackHeight / 2.0, trackHeight / 2.0);
    if (dragging_ || hasFocus()) {
        QColor halo = kSeed;
        halo.setAlpha(dragging_ ? 60 : 36);
        painter.setBrush(halo);
        painter.drawEllipse(QPointF(thumb, middle), radius + 6, radius + 6);
    }
    painter.setBrush(kSeed);
    painter.drawEllipse(QPointF(thumb, middle), radius, radius);
    paintValueLabel(painter, thumb, middle);
}

void SettingSlider::paintValueLabel(QPainter &painter, double thumb, double middle) const {
    const QString label = shownValueLabel();
    if (label.isEmpty())
        return;
    const QFontMetricsF metrics(font());
    const double width = std::max<double>(metrics.horizontalAdvance(label) + 16, valueLabelHeight);
    // Keeps the bubble inside the widget: one 40 wide over a thumb at 10 would start at -10 and is
    // moved to 0. The inner max stops the upper bound from falling below the lower one when the
    // bubble is wider than the widget.
    const double left = std::clamp(thumb - width / 2, 0.0, std::max(0.0, this->width() - width));
    const QRectF bubble(left, middle - thumbDiameter / 2.0 - 4 - valueLabelHeight, width,
                        valueLabelHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSeed);
    painter.drawRoundedRect(bubble, valueLabelHeight / 2.0, valueLabelHeight / 2.0);
    painter.setPen(Qt::white);
    painter.drawText(bubble, Qt::AlignCenter, label);
}

// The value is stored before the signal, so a slot that calls value() reads the new one.
void SettingSlider::moveTo(double value) {
    value_ = value;
    update();
    emit moved(value_);
}

// Both flags are cleared before the signal, so a slot already finds isDragging() false and no
// bubble.
void SettingSlider::finish() {
    dragging_ = false;
    keyStepping_ = false;
    update();
    emit released(value_);
}

void SettingSlider::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press reports moved even when the value stays the same, so a plain click still gives moved
    // and then released.
    dragging_ = true;
    moveTo(valueAt(event->position().x()));
}

void SettingSlider::mouseMoveEvent(QMouseEvent *event) {
    if (!dragging_)
        return;
    const double value = valueAt(event->position().x());
    // Movement within one division snaps to the same value and is not reported again.
    if (value != value_)
        moveTo(value);
}

void SettingSlider::mouseReleaseEvent(QMouseEvent *event) {
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    finish();
}

void SettingSlider::keyPressEvent(QKeyEvent *event) {
    double target;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        target = snapped(value_ - step());
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        // Snapping after the step brings an off-grid value onto the grid: with a step of 1 from 0,
        // 3.4 goes to 4.4 and lands on 4.
        target = snapped(value_ + step());
        break;
    case Qt::Key_Home:
        target = minimum_;
        break;
    case Qt::Key_End:
        target = maximum_;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys do nothing during a drag. A key that cannot change the value, such as Right at the
    // maximum, starts no step, so its release reports nothing.
    if (dragging_ || target == value_)
        return;
    keyStepping_ = true;
    moveTo(target);
}

void SettingSlider::keyReleaseEvent(QKeyEvent *event) {
    // A held key can send releases marked as auto-repeat; only the real one ends the step.
    if (keyStepping_ && !event->isAutoRepeat()) {
        finish();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void SettingSlider::focusOutEvent(QFocusEvent *event) {
    // A key held while the focus leaves never sees its release: the step still counts.
    if (keyStepping_)
        finish();
    // The halo depends on the focus, so it has to be repainted away.
    update();
    QWidget::focusOutEvent(event);
}
