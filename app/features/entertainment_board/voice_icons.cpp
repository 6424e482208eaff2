/*
 * Draws small icons from fractions of a given box, so that they scale with it. paintVoiceIcon sets
 * up the pen and an empty brush, picks one of the helpers by the icon value and restores the
 * painter afterwards. The helpers rely on that pen and may change the brush freely, because the
 * restore undoes it.
 */
#include "features/entertainment_board/voice_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void search(QPainter &p, const QRectF &b) {
    const qreal r = b.width() * 0.3;
    const QPointF c = b.center() - QPointF(b.width() * 0.08, b.height() * 0.08);
    p.drawEllipse(c, r, r);
    // The handle starts at 0.72 of the radius on both axes, about 1.02 radii from the centre, so
    // it touches the ring without entering it.
    p.drawLine(c + QPointF(r * 0.72, r * 0.72),
               b.bottomRight() - QPointF(b.width() * 0.12, b.height() * 0.12));
}

// Eight points alternate between the outer and inner radius in steps of 45 degrees. The first lies
// at -90 degrees, which is straight up because y grows downwards, so the four tips point up,
// right, down and left.
QPainterPath star(const QPointF &c, qreal outer, qreal inner) {
    QPainterPath path;
    for (int i = 0; i < 8; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = M_PI / 4 * i - M_PI / 2;
        const QPointF point = c + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void sparkle(QPainter &p, const QRectF &b, const QColor &color) {
    // The stars are filled as well as outlined, so the pen's width makes them slightly larger than
    // their radii.
    p.setBrush(color);
    p.drawPath(star(b.center() + QPointF(-b.width() * 0.08, b.height() * 0.06), b.width() * 0.36,
                    b.width() * 0.09));
    p.drawPath(star(b.topRight() + QPointF(-b.width() * 0.2, b.height() * 0.2), b.width() * 0.16,
                    b.width() * 0.045));
}

void gift(QPainter &p, const QRectF &b) {
    const QRectF box =
        b.adjusted(b.width() * 0.16, b.height() * 0.38, -b.width() * 0.16, -b.height() * 0.1);
    p.drawRect(box);
    p.drawLine(QPointF(b.left() + b.width() * 0.1, box.top()),
               QPointF(b.right() - b.width() * 0.1, box.top()));
    p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
    const qreal w = b.width() * 0.16;
    // The two loops of the bow meet on the ribbon's line and stand on the lid. In a 16-pixel box
    // the lid is at 6.08 and each loop is 3.33 high, so they stay inside the box.
    p.drawEllipse(QRectF(box.center().x() - 2 * w, box.top() - w * 1.3, w * 2, w * 1.3));
    p.drawEllipse(QRectF(box.center().x(), box.top() - w * 1.3, w * 2, w * 1.3));
}

void refresh(QPainter &p, const QRectF &b, const QColor &color) {
    const QRectF ring =
        b.adjusted(b.width() * 0.18, b.height() * 0.18, -b.width() * 0.18, -b.height() * 0.18);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: the ring runs
    // from 60 to 340 degrees and leaves a gap of 80 on the right.
    p.drawArc(ring, 60 * 16, 280 * 16);
    // This is the arc's start at 60 degrees: half the width times cos 60 is 0.25, and the height
    // there is about 0.07 below the ring's top. The arrowhead must move along if the start angle
    // changes.
    const QPointF tip(ring.center().x() + ring.width() * 0.25, ring.top() + ring.height() * 0.07);
    QPainterPath head;
    head.moveTo(tip + QPointF(b.width() * 0.18, -b.height() * 0.08));
    head.lineTo(tip + QPointF(-b.width() * 0.04, -b.height() * 0.16));
    head.lineTo(tip + QPointF(b.width() * 0.04, b.height() * 0.12));
    head.closeSubpath();
    p.fillPath(head, color);
}

void label(QPainter &p, const QRectF &b) {
    QPainterPath tag;
    tag.moveTo(b.left() + b.width() * 0.12, b.top() + b.height() * 0.12);
    tag.lineTo(b.left() + b.width() * 0.55, b.top() + b.height() * 0.12);
    tag.lineTo(b.right() - b.width() * 0.1, b.center().y() + b.height() * 0.08);
    tag.lineTo(b.center().x() + b.width() * 0.08, b.bottom() - b.height() * 0.1);
    tag.lineTo(b.left() + b.width() * 0.12, b.top() + b.height() * 0.55);
    tag.closeSubpath();
    p.drawPath(tag);
    p.drawEllipse(QPointF(b.left() + b.width() * 0.33, b.top() + b.height() * 0.33),
                  b.width() * 0.06, b.width() * 0.06);
}

void topic(QPainter &p, const QRectF &b) {
    // The bubble ends at 70 percent of the height, which leaves room below for the tail down to 88
    // percent.
    const QRectF bubble =
        b.adjusted(b.width() * 0.1, b.height() * 0.14, -b.width() * 0.1, -b.height() * 0.3);
    p.drawRoundedRect(bubble, b.width() * 0.14, b.width() * 0.14);
    p.drawLine(QPointF(bubble.left() + bubble.width() * 0.3, bubble.bottom()),
               QPointF(bubble.left() + bubble.width() * 0.18, b.bottom() - b.height() * 0.12));
}

} // namespace

void paintVoiceIcon(QPainter &painter, const QRectF &box, VoiceIcon icon, const QColor &color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The line grows with the box but stays at least 1.4 wide: 16 pixels give about 1.45, while 12
    // would give 1.09 and get 1.4.
    painter.setPen(
        QPen(color, qMax(1.4, box.width() / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case VoiceIcon::search:
        search(painter, box);
        break;
    case VoiceIcon::sparkle:
        sparkle(painter, box, color);
        break;
    case VoiceIcon::gift:
        gift(painter, box);
        break;
    case VoiceIcon::refresh:
        refresh(painter, box, color);
        break;
    case VoiceIcon::label:
        label(painter, box);
        break;
    case VoiceIcon::topic:
        topic(painter, box);
        break;
    }
    painter.restore();
}
