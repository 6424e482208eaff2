/*
 * Turns a rounded outline into polygons, measures the distance along them and cuts out the dashes
 * as separate pieces of one path. DashedBorder lays its child out inside a margin and strokes that
 * path around the child's geometry. Its constructor creates the layout before calling
 * applyMargins(), which relies on it.
 */
#include "widgets/dashed_border.h"

#include <QLineF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Distance from the contour's start to each of its points.
QList<qreal> distancesAlong(const QPolygonF &contour) {
    // The points (0,0), (3,4), (3,10) give 0, 5, 11. The leading 0 keeps the list as long as the
    // contour and last() valid in the loop.
    QList<qreal> distances{0};
    for (qsizetype i = 1; i < contour.size(); ++i)
        distances.append(distances.last() + QLineF(contour.at(i - 1), contour.at(i)).length());
    return distances;
}

QPointF pointAt(const QPolygonF &contour, const QList<qreal> &distances, qreal distance) {
    // Finds the first point beyond the distance, then interpolates on the segment ending there.
    // With distances 0, 5, 11 a distance of 7 lies a third of the way along the second segment. At
    // or past the end the last point is returned.
    const auto after = std::upper_bound(distances.begin(), distances.end(), distance);
    if (after == distances.end())
        return contour.last();
    const qsizetype end = std::max<qsizetype>(1, after - distances.begin());
    const qreal span = distances.at(end) - distances.at(end - 1);
    // Repeated points make a segment of length zero, which must not be divided by.
    const qreal t = span > 0 ? (distance - distances.at(end - 1)) / span : 0;
    return QLineF(contour.at(end - 1), contour.at(end)).pointAt(t);
}

void appendPiece(QPainterPath &out, const QPolygonF &contour, const QList<qreal> &distances,
                 qreal from, qreal to) {
    out.moveTo(pointAt(contour, distances, from));
    for (qsizetype i = 0; i < contour.size(); ++i) {
        // Points strictly inside the piece are kept, so a dash bends around a corner instead of
        // cutting across it. The ends come from pointAt().
        if (distances.at(i) > from && distances.at(i) < to)
            out.lineTo(contour.at(i));
    }
    out.lineTo(pointAt(contour, distances, to));
}
} // namespace

QList<QPair<qreal, qreal>> DashedRRectPainter::dashIntervals(qreal contourLength, qreal dash,
                                                             qreal gap) {
    QList<QPair<qreal, qreal>> pieces;
    if (dash <= 0 || contourLength <= 0)
        return pieces;
    // A negative gap counts as none. With dash above 0 the step is positive, so the loop ends.
    // Length 25, dash 6 and gap 4 give 0-6, 10-16 and 20-25.
    const qreal step = dash + std::max<qreal>(gap, 0);
    for (qreal start = 0; start < contourLength; start += step)
        pieces.append({start, std::min(start + dash, contourLength)});
    return pieces;
}

QPainterPath DashedRRectPainter::dashedPath(const QRectF &rect) const {
    QPainterPath outline;
    outline.addRoundedRect(rect, style_.radius, style_.radius);
    QPainterPath dashes;
    for (const QPolygonF &contour : outline.toSubpathPolygons()) {
        const QList<qreal> distances = distancesAlong(contour);
        for (const auto &[from, to] : dashIntervals(distances.last(), style_.dash, style_.gap))
            appendPiece(dashes, contour, distances, from, to);
    }
    return dashes;
}

void DashedRRectPainter::paint(QPainter &painter, const QRectF &rect) const {
    QPen pen(style_.color, style_.strokeWidth);
    // Qt's default square cap would lengthen each dash by half a stroke at both ends and narrow
    // the gaps.
    pen.setCapStyle(Qt::FlatCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(dashedPath(rect));
    painter.restore();
}

DashedBorder::DashedBorder(QWidget *child, const DashedBorderStyle &style, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , style_(style) {
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(child_);
    applyMargins();
}

void DashedBorder::setStyle(const DashedBorderStyle &style) {
    style_ = style;
    applyMargins();
    update();
}

void DashedBorder::applyMargins() {
    // Rounded up to whole pixels, so a stroke of 1 gets a margin of 1 and a stroke of 3 gets 2.
    const int half = int(std::ceil(style_.strokeWidth / 2));
    layout()->setContentsMargins(half, half, half, half);
}

void DashedBorder::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    DashedRRectPainter(style_).paint(painter, QRectF(child_->geometry()));
}
