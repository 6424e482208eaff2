/*
 * Paints one of five small icons, picked at construction and fixed from then on. paintEvent sets
 * up the painter and hands the same inset square to the function for the shape. These work almost
 * entirely in fractions of that square, so an icon keeps its proportions at any size; the
 * picture's pen width and corner radius are the exceptions.
 */
#include "widgets/file_kind_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QColor accent(0x24, 0x93, 0x93);
const QColor pdfRed(0xE5, 0x48, 0x4D);
} // namespace

FileKindIcon::FileKindIcon(Shape shape, int size, QWidget *parent)
    : QWidget(parent)
    , shape_(shape) {
    // The fixed size keeps layouts from stretching the drawing, and the mouse attribute lets a tap
    // on the icon reach the widget beneath.
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FileKindIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One unit is left free on every side so that smoothed edges and the picture's outline are not
    // clipped: a 64 px icon draws within 62x62.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    switch (shape_) {
    case Shape::letterW:
        return paintLetterW(painter, area);
    case Shape::picture:
        return paintPicture(painter, area);
    case Shape::filmReel:
        return paintFilmReel(painter, area);
    case Shape::pdfDocument:
        return paintPdfDocument(painter, area);
    case Shape::play:
        return paintPlay(painter, area);
    }
}

void FileKindIcon::paintLetterW(QPainter &painter, const QRectF &area) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(area);
    QFont font = painter.font();
    // The letter is half as high as the circle, 31 px for a circle of 62.
    font.setPixelSize(int(area.height() * 0.5));
    font.setBold(true);
    painter.setFont(font);
    // Text is drawn with the pen, which was off for the circle, so it has to be set again before
    // the letter.
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("W"));
}

void FileKindIcon::paintPicture(QPainter &painter, const QRectF &area) const {
    // Takes 12% off the top and the bottom to make the square a landscape frame: 62x62 becomes 62
    // wide and about 47 high.
    const QRectF frame = area.adjusted(0, area.height() * 0.12, 0, -area.height() * 0.12);
    // A pen of width 2 lies half outside the frame's line, which uses up exactly the unit that
    // paintEvent left free at the sides.
    painter.setPen(QPen(accent, 2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, 6, 6);
    const qreal w = frame.width(), h = frame.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent.lighter(150));
    painter.drawEllipse(QPointF(frame.left() + w * 0.72, frame.top() + h * 0.3), w * 0.08,
                        w * 0.08);
    // A single outline with two peaks, the left one higher, kept 8% away from the sides and 10%
    // from the bottom of the frame.
    QPainterPath hills;
    hills.moveTo(frame.left() + w * 0.08, frame.bottom() - h * 0.1);
    hills.lineTo(frame.left() + w * 0.38, frame.top() + h * 0.38);
    hills.lineTo(frame.left() + w * 0.58, frame.top() + h * 0.62);
    hills.lineTo(frame.left() + w * 0.72, frame.top() + h * 0.5);
    hills.lineTo(frame.right() - w * 0.08, frame.bottom() - h * 0.1);
    hills.closeSubpath();
    painter.setBrush(accent);
    painter.drawPath(hills);
}

void FileKindIcon::paintFilmReel(QPainter &painter, const QRectF &area) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(area);
    const QPointF centre = area.center();
    const qreal radius = area.width() / 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, radius * 0.12, radius * 0.12);
    for (int hole = 0; hole < 5; ++hole) {
        // Five holes stand 72 degrees apart. Since y grows downwards, taking off a quarter turn
        // puts hole 0 straight above the centre, and the others follow clockwise. With a radius of
        // 31 that first hole sits about 17 units up and is 6.2 in radius, clear of both the rim
        // and the middle dot.
        const qreal angle = hole * 2 * M_PI / 5 - M_PI / 2;
        const QPointF at(centre.x() + std::cos(angle) * radius * 0.55,
                         centre.y() + std::sin(angle) * radius * 0.55);
        painter.drawEllipse(at, radius * 0.2, radius * 0.2);
    }
}

void FileKindIcon::paintPdfDocument(QPainter &painter, const QRectF &area) const {
    // The page is narrower than the square and centred in it: a 36 px icon has an area of 34, a
    // page about 26.5 wide and a fold of about 8.
    const qreal w = area.width() * 0.78, fold = w * 0.3;
    const QRectF page(area.center().x() - w / 2, area.top(), w, area.height());
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    // The outline cuts across the top right corner; the lighter triangle drawn afterwards lies
    // against that cut and reads as the folded corner.
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pdfRed);
    painter.drawPath(outline);
    painter.setBrush(pdfRed.lighter(140));
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    painter.drawPath(corner);
    QFont font = painter.font();
    // The text grows with the page, 9 px for the 36 px icon, but never falls below 6 px on a very
    // small one.
    font.setPixelSize(std::max(6, int(w * 0.34)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Moving the top of the text's box down by 0.6 of the fold lowers the centred text by half of
    // that, away from the folded corner.
    painter.drawText(page.adjusted(0, fold * 0.6, 0, 0), Qt::AlignCenter, QStringLiteral("PDF"));
}

void FileKindIcon::paintPlay(QPainter &painter, const QRectF &area) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(area);
    const qreal r = area.width() / 2;
    const QPointF c = area.center();
    // The tip reaches 0.45 of the radius to the right and the flat side only 0.3 to the left. The
    // average of the corners is then -0.05 of the radius, so the triangle looks centred in the
    // circle.
    const QPointF triangle[3] = {QPointF(c.x() - r * 0.3, c.y() - r * 0.42),
                                 QPointF(c.x() - r * 0.3, c.y() + r * 0.42),
                                 QPointF(c.x() + r * 0.45, c.y())};
    painter.setBrush(Qt::white);
    painter.drawPolygon(triangle, 3);
}
