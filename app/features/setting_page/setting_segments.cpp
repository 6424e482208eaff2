#include "features/setting_page/setting_segments.h"

#include "main/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kSeed = QColor::fromRgba(AppTheme::seedColor);
const QColor kOutline(0xC4, 0xC7, 0xC5);
const QColor kInk(0x1F, 0x1F, 0x1F);
} // namespace

SettingSegments::SettingSegments(const QList<Segment> &segments, QWidget *parent)
    : QWidget(parent)
    , segments_(segments) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont small = font();
    small.setPixelSize(qRound(14 * AppTheme::textScale()));
    setFont(small);
}

QSize SettingSegments::sizeHint() const {
    return {int(segments_.size()) * 72, segmentHeight};
}

void SettingSegments::setSelected(int index) {
    selected_ = index;
    update();
}

// Both edges are computed from the full width, so rounding leaves no gap or overlap: 100 px and
// three segments give edges 0, 33, 66 and 100, that is widths of 33, 33 and 34. The floor of 1
// avoids a division by zero with an empty list.
QRect SettingSegments::segmentRect(int index) const {
    const int n = std::max(1, int(segments_.size()));
    const int left = width() * index / n;
    const int right = width() * (index + 1) / n;
    return QRect(left, 0, right - left, height());
}

int SettingSegments::indexAt(const QPoint &point) const {
    for (int i = 0; i < segments_.size(); ++i)
        if (segmentRect(i).contains(point))
            return i;
    return -1;
}

void SettingSegments::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = outer.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(outer, radius, radius);
    painter.fillPath(pill, Qt::white);
    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF box = segmentRect(i);
        const bool chosen = i == selected_;
        if (chosen) {
            // Cutting the cell with the pill keeps the fill inside the rounded ends when the first
            // or last segment is chosen.
            QPainterPath cell;
            cell.addRect(box);
            painter.fillPath(pill.intersected(cell), kSeed);
        }
        const QColor ink = chosen ? QColor(Qt::white) : kInk;
        if (segments_[i].icon != SegmentIcon::none) {
            paintIcon(painter, segments_[i].icon, box, ink);
        } else {
            painter.setPen(ink);
            painter.drawText(box, Qt::AlignCenter, segments_[i].text);
        }
        if (i > 0) {
            painter.setPen(QPen(kOutline, 1));
            painter.drawLine(QPointF(box.left() + 0.5, outer.top()),
                             QPointF(box.left() + 0.5, outer.bottom()));
        }
    }
    // Drawn last so that the fill does not cover the inner half of the outline.
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pill);
}

void SettingSegments::paintIcon(QPainter &painter, SegmentIcon icon, const QRectF &box,
                                const QColor &ink) const {
    // Four text lines, long and short in turn, set left, centred or right.
    const double lengths[] = {16, 10, 16, 10};
    const QPointF c = box.center();
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 4; ++line) {
        // The lines sit at -6, -2, 2 and 6 around the centre. In a block 16 wide, a line of 10
        // starts at -8 when set left, -5 when centred and -2 when set right.
        const double y = c.y() - 6 + line * 4;
        const double length = lengths[line];
        double left = c.x() - 8;
        if (icon == SegmentIcon::alignCenter)
            left = c.x() - length / 2;
        else if (icon == SegmentIcon::alignRight)
            left = c.x() + 8 - length;
        painter.drawLine(QPointF(left, y), QPointF(left + length, y));
    }
}

void SettingSegments::mousePressEvent(QMouseEvent *event) {
    // Another button or a miss stores -1, which the release does not accept as a tap.
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
}

void SettingSegments::mouseReleaseEvent(QMouseEvent *event) {
    const int index = indexAt(event->position().toPoint());
    const bool tapped = event->button() == Qt::LeftButton && index >= 0 && index == pressed_;
    pressed_ = -1;
    // A tap on the chosen segment is a choice too: it is stored and sent to the phone again.
    if (!tapped)
        return;
    selected_ = index;
    update();
    emit chosen(index);
}
