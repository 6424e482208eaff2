/*
 * Paints the toolbar's icons with QPainter and gives its two kinds of button their look and click
 * feedback. A state change stores a flag or colour and calls update(); the paint event then reads
 * these fields to pick the plate, the ink and the colour bar. The text button stays tinted after
 * the release through flashing_, which a click sets and flashTimer_ clears. The icon functions
 * take box and colour from the caller, so they depend on no button state.
 */
#include "features/phrases_page/editor/toolbar_buttons.h"

#include "core/utils/clock.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor ink(0x44, 0x44, 0x44);
const QColor hoverTint(0, 0, 0, 14);

QColor accentWithAlpha(int alpha) {
    QColor color = QColor::fromRgba(ToolbarTextButton::accent);
    color.setAlpha(alpha);
    return color;
}

// The pixel size follows the box height: a 20 px box gives a 16 px letter, the 15 px inner box of
// the background icon a 12 px one.
void paintLetter(QPainter &painter, const QRectF &box, const QString &letter, bool bold,
                 bool italic, bool underline, const QColor &color) {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(int(box.height() * 0.8));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, letter);
}

void paintArrowCurve(QPainter &painter, const QRectF &box, bool mirrored, const QColor &color) {
    painter.save();
    // Mirrors about the box's vertical centre line, as x becomes 2 * centre - x: with the centre
    // at 18, x = 12 lands on 24. One set of curve points thus serves undo and redo. The
    // surrounding save() and restore() keep the flip away from later drawing.
    if (mirrored) {
        painter.translate(box.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal w = box.width();
    const QPointF start(box.left() + w * 0.22, box.top() + w * 0.42);
    QPainterPath curve(start);
    curve.cubicTo(box.left() + w * 0.45, box.top() + w * 0.22, box.left() + w * 0.9,
                  box.top() + w * 0.3, box.left() + w * 0.82, box.top() + w * 0.78);
    painter.drawPath(curve);
    // The two strokes of the head meet at the curve's start, so the arrow points back to where the
    // curve begins.
    QPainterPath head;
    head.moveTo(start + QPointF(w * 0.02, -w * 0.26));
    head.lineTo(start);
    head.lineTo(start + QPointF(w * 0.26, w * 0.06));
    painter.drawPath(head);
    painter.restore();
}

} // namespace

// Leaves antialiasing on and, for the letter icons, the font and pen changed. A caller that draws
// more afterwards has to set its own pen, as the colour bar's outline does.
void paintToolbarIcon(QPainter &painter, ToolbarIcon icon, const QRectF &box, const QColor &color) {
    painter.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case ToolbarIcon::undo:
        paintArrowCurve(painter, box, false, color);
        break;
    case ToolbarIcon::redo:
        paintArrowCurve(painter, box, true, color);
        break;
    case ToolbarIcon::bold:
        paintLetter(painter, box, QStringLiteral("B"), true, false, false, color);
        break;
    case ToolbarIcon::italic:
        paintLetter(painter, box, QStringLiteral("I"), false, true, false, color);
        break;
    case ToolbarIcon::underline:
        paintLetter(painter, box, QStringLiteral("U"), false, false, true, color);
        break;
    case ToolbarIcon::textColor:
        // Shifts the letter up by 2 px without changing its size, since both vertical edges move
        // alike.
        paintLetter(painter, box.adjusted(0, -2, 0, -2), QStringLiteral("A"), false, false, false,
                    color);
        break;
    case ToolbarIcon::backgroundColor: {
        QPen pen(color, 1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(2, 1, -2, -4), 3, 3);
        paintLetter(painter, box.adjusted(3, 1, -3, -4), QStringLiteral("A"), false, false, false,
                    color);
        break;
    }
    case ToolbarIcon::arrow: {
        QPainterPath triangle;
        const QPointF c = box.center();
        triangle.moveTo(c + QPointF(-4, -2));
        triangle.lineTo(c + QPointF(4, -2));
        triangle.lineTo(c + QPointF(0, 3));
        triangle.closeSubpath();
        painter.fillPath(triangle, color);
        break;
    }
    }
}

void paintResetIcon(QPainter &painter, const QRectF &box, const QColor &color) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QRectF ring = box.adjusted(3, 3, -3, -3);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arc starts
    // at the top (90 degrees) and runs 300 degrees to 30, which leaves a gap of 60 degrees to the
    // right of the arrow tip.
    painter.drawArc(ring, 90 * 16, 300 * 16);
    const QPointF tip(ring.center().x(), ring.top());
    painter.drawLine(tip, tip + QPointF(4, -3));
    painter.drawLine(tip, tip + QPointF(4, 3));
}

ToolbarIconButton::ToolbarIconButton(ToolbarIcon icon, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent)
    , icon_(icon) {
    setToolTip(tooltip);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves; paintEvent() reads underMouse() and
    // would otherwise show an outdated hover plate.
    setAttribute(Qt::WA_Hover);
}

void ToolbarIconButton::setSelected(bool selected) {
    // Setting the same state again costs no repaint, so callers may set it on each refresh.
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void ToolbarIconButton::setBarColor(const QColor &color) {
    barColor_ = color;
    update();
}

QSize ToolbarIconButton::sizeHint() const {
    return icon_ == ToolbarIcon::arrow ? QSize(18, 36) : QSize(36, 36);
}

void ToolbarIconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath plate;
    plate.addRoundedRect(area.adjusted(1, 1, -1, -1), 6, 6);
    // Selection wins over hover: a selected button keeps its accent plate under the pointer.
    if (selected_)
        painter.fillPath(plate, accentWithAlpha(40));
    else if (underMouse() || isDown())
        painter.fillPath(plate, hoverTint);
    const QColor color = selected_ ? QColor::fromRgba(ToolbarTextButton::accent) : ink;
    // The arrow button is 18 px wide, less than the 20 px icon box, so it paints into its whole
    // area and gets no colour bar.
    if (icon_ == ToolbarIcon::arrow) {
        paintToolbarIcon(painter, icon_, area, color);
        return;
    }
    const bool withBar = barColor_.isValid();
    // With a bar the icon moves up by 2 px to make room. In a 36 x 36 button the icon then spans y
    // = 6 to 26 and the bar y = 27 to 30; without one the icon spans 8 to 28.
    const QRectF iconBox(area.center().x() - 10, area.center().y() - (withBar ? 12 : 10), 20, 20);
    paintToolbarIcon(painter, icon_, iconBox, color);
    if (withBar) {
        const QRectF bar(area.center().x() - 8, iconBox.bottom() + 1, 16, 3);
        painter.fillRect(bar, barColor_);
        // A near-white bar would vanish on a light toolbar, so it gets a grey outline; white has
        // lightness 255.
        if (barColor_.lightness() > 235) {
            painter.setPen(QColor(0xCC, 0xCC, 0xCC));
            painter.drawRect(bar);
        }
    }
}

ToolbarTextButton::ToolbarTextButton(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , flashTimer_(new ClockTimer(this)) {
    setText(label);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    flashTimer_->setSingleShot(true);
    flashTimer_->setInterval(flashMs);
    connect(flashTimer_, &ClockTimer::timeout, this, [this] {
        flashing_ = false;
        update();
    });
    // update() has several overloads; qOverload<>() picks the one without arguments.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Stopping first restarts the full interval: with a second click 100 ms after the first,
        // the tint ends 240 ms after the second.
        flashTimer_->stop();
        flashing_ = true;
        flashTimer_->start();
        update();
    });
}

QSize ToolbarTextButton::sizeHint() const {
    QFont font = this->font();
    // Must match the size set in paintEvent(), or the measured width no longer fits the drawn
    // text. A label 52 px wide gives a button of 72 x 32.
    font.setPixelSize(13);
    return {QFontMetrics(font).horizontalAdvance(text()) + 20, 32};
}

void ToolbarTextButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isTinted()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        painter.fillPath(path, accentWithAlpha(int(255 * 0.45)));
    }
    QFont font = this->font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
