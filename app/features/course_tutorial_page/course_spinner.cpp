/*
 * Draws a three-quarter ring whose start angle comes from an endless animation from 0 to 360
 * degrees. Each new value asks for a repaint, and paintEvent reads the angle back from the
 * animation. The animation runs only between showEvent and hideEvent, so a hidden spinner causes
 * no repaints.
 */
#include "features/course_tutorial_page/course_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

CourseSpinner::CourseSpinner(int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , color_(color)
    , turn_(new QVariantAnimation(this)) {
    setFixedSize(size, size);
    // Lets a click reach the button that the spinner sits in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    turn_->setStartValue(0);
    turn_->setEndValue(360);
    turn_->setDuration(900);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CourseSpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tenth of the width but at least 2: size 36 gives 3.6, size 16 gives 2. The ring is inset
    // by the same amount so that the stroke is not clipped.
    const qreal line = qMax<qreal>(2, width() / 10.0);
    painter.setPen(QPen(color_, line, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(line, line, -line, -line);
    // QPainter counts in sixteenths of a degree, counter-clockwise, so the minus sign makes the
    // arc turn clockwise.
    painter.drawArc(ring, -turn_->currentValue().toInt() * 16, 270 * 16);
}

void CourseSpinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    turn_->start();
}

void CourseSpinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    turn_->stop();
}
