/*
 * Draws icons as strokes and fills whose coordinates lie in a 24 x 24 grid, scaled into the box
 * the caller gives. paintCourseIcon prepares one pen, and the helpers for filled shapes take their
 * colour from it, so it must be set before they run. CourseIconView puts the same drawing into a
 * fixed-size widget and repaints when its icon or colour changes.
 */
#include "features/course_tutorial_page/course_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Points in a 24 x 24 design grid, mapped into the box.
struct Grid {
    QRectF box;
    // In a box 48 wide that starts at 10, x = 12 lands at 10 + 12 * 48 / 24 = 34.
    QPointF at(qreal x, qreal y) const {
        return {box.left() + x * box.width() / 24.0, box.top() + y * box.height() / 24.0};
    }
    // Lengths follow the width alone; in a box that is not square, positions stretch on both axes
    // but stroke widths and radii do not.
    qreal len(qreal v) const { return v * box.width() / 24.0; }
    QRectF rect(qreal x, qreal y, qreal w, qreal h) const { return {at(x, y), at(x + w, y + h)}; }
};

void paintPlay(QPainter &p, const Grid &g) {
    QPainterPath path;
    path.moveTo(g.at(8, 5));
    path.lineTo(g.at(19, 12));
    path.lineTo(g.at(8, 19));
    path.closeSubpath();
    // Filling draws no outline, so the pen's width does not enlarge the triangle.
    p.fillPath(path, p.pen().color());
}

void paintSpeaker(QPainter &p, const Grid &g) {
    QPainterPath path;
    path.moveTo(g.at(4, 9));
    path.lineTo(g.at(8, 9));
    path.lineTo(g.at(13, 5));
    path.lineTo(g.at(13, 19));
    path.lineTo(g.at(8, 15));
    path.lineTo(g.at(4, 15));
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

void paintRefresh(QPainter &p, const Grid &g) {
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The arc runs
    // from 30 to 310 degrees; the gap is on the right, and the arrow head covers the upper end.
    p.drawArc(g.rect(5, 5, 14, 14), 30 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(g.at(20, 4));
    head.lineTo(g.at(20, 10));
    head.lineTo(g.at(14, 10));
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}
} // namespace

void paintCourseIcon(QPainter &painter, CourseIcon icon, const QRectF &box, const QColor &color) {
    // Paired with the restore at the end, so the caller's pen, brush and hints survive; the lesson
    // rows paint several icons between their own drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Grid g{box};
    // Two grid units, but at least 1.2 px: a 24 px box gets 2, while a 14 px box would get 1.17
    // and is raised to 1.2.
    QPen pen(color, qMax<qreal>(1.2, g.len(2)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case CourseIcon::back:
        painter.drawLine(g.at(19, 12), g.at(5, 12));
        painter.drawPolyline(QList<QPointF>{g.at(11, 6), g.at(5, 12), g.at(11, 18)});
        break;
    case CourseIcon::refresh:
        paintRefresh(painter, g);
        break;
    case CourseIcon::book:
        painter.drawRoundedRect(g.rect(5, 4, 14, 16), g.len(1.5), g.len(1.5));
        painter.drawLine(g.at(9, 4), g.at(9, 20));
        painter.drawLine(g.at(12, 9), g.at(16, 9));
        break;
    case CourseIcon::timer:
        painter.drawEllipse(g.rect(5, 6, 14, 14));
        painter.drawLine(g.at(12, 13), g.at(12, 9.5));
        painter.drawLine(g.at(10, 3), g.at(14, 3));
        break;
    case CourseIcon::calendar:
        painter.drawRoundedRect(g.rect(4, 6, 16, 14), g.len(2), g.len(2));
        painter.drawLine(g.at(4, 10), g.at(20, 10));
        painter.drawLine(g.at(8, 4), g.at(8, 7));
        painter.drawLine(g.at(16, 4), g.at(16, 7));
        break;
    case CourseIcon::play:
        paintPlay(painter, g);
        break;
    case CourseIcon::pause:
        painter.fillRect(g.rect(7, 5, 3.5, 14), color);
        painter.fillRect(g.rect(13.5, 5, 3.5, 14), color);
        break;
    case CourseIcon::volume:
        paintSpeaker(painter, g);
        // Both waves span -60 to 60 degrees and so bulge to the right, away from the speaker.
        painter.drawArc(g.rect(11, 8, 8, 8), -60 * 16, 120 * 16);
        painter.drawArc(g.rect(10, 5, 12, 14), -60 * 16, 120 * 16);
        break;
    case CourseIcon::muted:
        paintSpeaker(painter, g);
        painter.drawLine(g.at(16, 9), g.at(21, 15));
        painter.drawLine(g.at(21, 9), g.at(16, 15));
        break;
    case CourseIcon::video:
        painter.drawRoundedRect(g.rect(3, 6, 13, 12), g.len(2), g.len(2));
        painter.drawPolygon(QList<QPointF>{g.at(16, 11), g.at(21, 8), g.at(21, 16), g.at(16, 13)});
        break;
    case CourseIcon::cloudOff: {
        QPainterPath cloud;
        // Negative sweeps run clockwise: up around the left puff, over the large middle one, down
        // around the right one. Closing the path draws the flat base.
        cloud.moveTo(g.at(7, 18));
        cloud.arcTo(g.rect(3, 11, 7, 7), 270, -180);
        cloud.arcTo(g.rect(7, 6, 10, 10), 180, -150);
        cloud.arcTo(g.rect(14, 11, 7, 7), 90, -180);
        cloud.closeSubpath();
        painter.drawPath(cloud);
        painter.drawLine(g.at(4, 4), g.at(20, 20));
        break;
    }
    }
    painter.restore();
}

CourseIconView::CourseIconView(CourseIcon icon, int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , icon_(icon)
    , color_(color) {
    setFixedSize(size, size);
    // Clicks pass through to the widget underneath, so an icon does not block a clickable parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CourseIconView::setIcon(CourseIcon icon) {
    if (icon == icon_)
        return;
    icon_ = icon;
    update();
}

void CourseIconView::setColor(const QColor &color) {
    if (color == color_)
        return;
    color_ = color;
    update();
}

void CourseIconView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintCourseIcon(painter, icon_, rect(), color_);
}
