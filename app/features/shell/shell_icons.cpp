/*
 * Paints the shell's small line icons as vectors, so they stay sharp at any size and take any
 * colour. paintShellIcon maps a 24 x 24 grid onto the target box and sets the pen and an empty
 * brush; drawOnGrid then only issues strokes in grid units. Arc angles are in sixteenths of a
 * degree, anticlockwise from three o'clock.
 */
#include "features/shell/shell_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Every icon is drawn on a 24 x 24 grid scaled into its box.
void drawOnGrid(QPainter &p, ShellIcon icon) {
    // There is no default branch, so a new ShellIcon value draws nothing until it gets a case
    // here.
    switch (icon) {
    case ShellIcon::dash:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case ShellIcon::square:
        p.drawRect(QRectF(5.5, 5.5, 13, 13));
        break;
    case ShellIcon::cross:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case ShellIcon::person:
        p.drawEllipse(QPointF(12, 8.5), 4, 4);
        // The upper half of an ellipse centred at y = 21 forms the shoulders.
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    case ShellIcon::settings:
        p.drawEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            // Saving and restoring around each tooth keeps the rotations from adding up. For i = 2
            // the turn is 90 degrees, and the tooth runs from (18.5, 12) to (21, 12).
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -6.5), QPointF(0, -9));
            p.restore();
        }
        p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
        break;
    case ShellIcon::brokenLink:
        p.drawArc(QRectF(3, 9, 9, 9), 90 * 16, 180 * 16);
        p.drawLine(QPointF(7.5, 9), QPointF(10, 9));
        p.drawLine(QPointF(7.5, 18), QPointF(10, 18));
        p.drawArc(QRectF(12, 6, 9, 9), -90 * 16, 180 * 16);
        p.drawLine(QPointF(14, 6), QPointF(16.5, 6));
        p.drawLine(QPointF(14, 15), QPointF(16.5, 15));
        p.drawLine(QPointF(11, 4), QPointF(12, 7));
        p.drawLine(QPointF(13, 17), QPointF(14, 20));
        break;
    case ShellIcon::signOut:
        p.drawPolyline(QPolygonF({QPointF(13, 5), QPointF(5, 5), QPointF(5, 19), QPointF(13, 19)}));
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({QPointF(16, 8), QPointF(20, 12), QPointF(16, 16)}));
        break;
    case ShellIcon::qrCode:
        for (const QPointF corner : {QPointF(3, 3), QPointF(14, 3), QPointF(3, 14)}) {
            p.drawRect(QRectF(corner, QSizeF(7, 7)));
            // The brush is empty, so the solid centre takes its colour from the pen.
            p.fillRect(QRectF(corner + QPointF(2.5, 2.5), QSizeF(2, 2)), p.pen().color());
        }
        p.drawLine(QPointF(14, 14), QPointF(14, 21));
        p.drawLine(QPointF(17.5, 14), QPointF(21, 14));
        p.drawLine(QPointF(17.5, 17.5), QPointF(21, 21));
        break;
    case ShellIcon::microphone:
        p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
        // The lower half of the ellipse ends at (12, 17), exactly where the stem begins.
        p.drawArc(QRectF(6, 7, 12, 10), 180 * 16, 180 * 16);
        p.drawLine(QPointF(12, 17), QPointF(12, 21));
        break;
    case ShellIcon::chevronDown:
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
        break;
    case ShellIcon::help:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // Runs from the lower right over the top to the left end at (9, 9.5).
        p.drawArc(QRectF(9, 6.5, 6, 6), -30 * 16, 210 * 16);
        p.drawLine(QPointF(12, 12.5), QPointF(12, 14));
        // The dot is visible because the pen is wide and has round caps.
        p.drawPoint(QPointF(12, 17));
        break;
    case ShellIcon::woman:
        p.drawEllipse(QPointF(12, 9), 5, 5);
        p.drawLine(QPointF(12, 14), QPointF(12, 21));
        p.drawLine(QPointF(9, 18), QPointF(15, 18));
        break;
    case ShellIcon::man:
        p.drawEllipse(QPointF(10, 14), 5, 5);
        p.drawLine(QPointF(13.5, 10.5), QPointF(20, 4));
        p.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(20, 4), QPointF(20, 9)}));
        break;
    }
}
} // namespace

void paintShellIcon(QPainter &painter, ShellIcon icon, const QRectF &box, const QColor &color) {
    // The caller gets its own transform, pen, brush and hints back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The pen is scaled along with the grid: its 1.8 units become 3.6 px in a 48 px box. A box
    // that is not square stretches the icon.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawOnGrid(painter, icon);
    painter.restore();
}
