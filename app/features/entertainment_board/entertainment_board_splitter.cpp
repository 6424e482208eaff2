/*
 * Draws the draggable strip and turns mouse input into signals; it changes no heights itself. A
 * left press opens a drag, moves report the vertical step since the previous event, and the left
 * release closes it. Hovering is only reported as well: the strip brightens when its owner calls
 * setLit, so the owner decides how hover and drag combine.
 */
#include "features/entertainment_board/entertainment_board_splitter.h"

#include "features/phrases_page/board/board_window_controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kGripWidth = 40;
constexpr qreal kGripThickness = 2.5;
constexpr qreal kGripGap = 2.5;

// Two open chevrons in one path, 6 px wide and 9 px high around the centre. The second moveTo
// starts a new subpath, so no line joins them.
void paintUpDownArrow(QPainter &painter, QPointF centre, const QColor &color) {
    QPainterPath path;
    path.moveTo(centre + QPointF(-3, -1.5));
    path.lineTo(centre + QPointF(0, -4.5));
    path.lineTo(centre + QPointF(3, -1.5));
    path.moveTo(centre + QPointF(-3, 1.5));
    path.lineTo(centre + QPointF(0, 4.5));
    path.lineTo(centre + QPointF(3, 1.5));
    painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}
} // namespace

EntertainmentBoardSplitter::EntertainmentBoardSplitter(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("yuleSplitter"));
    setFixedHeight(kHeight);
    setCursor(Qt::SizeVerCursor);
    setToolTip(QStringLiteral("上下拖动调整提词区高度"));
    setAccessibleName(QStringLiteral("调整提词区与下方内容区域高度"));
    DelayedToolTip::install(this, kToolTipDelayMs);
}

void EntertainmentBoardSplitter::setLit(bool lit) {
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void EntertainmentBoardSplitter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, lit_ ? 56 : 22));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 7, 7);
    const QColor ink(255, 255, 255, lit_ ? 235 : 150);
    // Taken from a QRectF, the middle of the 16 px height is 8; the integer QRect::center() would
    // give 7 and shift the grips up.
    const QPointF centre = QRectF(rect()).center();
    // Three lines and two gaps make 12.5 px, which fits the 14 px left by the inset background.
    // The lines start 5 px apart.
    const qreal gripsHeight = 3 * kGripThickness + 2 * kGripGap;
    painter.setBrush(ink);
    for (int line = 0; line < 3; ++line)
        painter.drawRoundedRect(
            QRectF(centre.x() - kGripWidth / 2,
                   centre.y() - gripsHeight / 2 + line * (kGripThickness + kGripGap), kGripWidth,
                   kGripThickness),
            1.25, 1.25);
    // The arrow centres lie 12 px beyond the grip ends; with half an arrow being 3 px, 9 px stay
    // free.
    paintUpDownArrow(painter, centre - QPointF(kGripWidth / 2 + 12, 0), ink);
    paintUpDownArrow(painter, centre + QPointF(kGripWidth / 2 + 12, 0), ink);
}

void EntertainmentBoardSplitter::enterEvent(QEnterEvent *event) {
    Q_EMIT hoverChanged(true);
    QWidget::enterEvent(event);
}

void EntertainmentBoardSplitter::leaveEvent(QEvent *event) {
    Q_EMIT hoverChanged(false);
    QWidget::leaveEvent(event);
}

void EntertainmentBoardSplitter::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    // Global coordinates are needed because the strip itself moves with the drag, which would
    // distort positions measured inside it.
    lastY_ = event->globalPosition().y();
    Q_EMIT dragStarted();
    event->accept();
}

void EntertainmentBoardSplitter::mouseMoveEvent(QMouseEvent *event) {
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    const qreal y = event->globalPosition().y();
    const qreal delta = y - lastY_;
    // Moving the reference point on each event keeps the deltas separate steps: a press at 400
    // followed by 407 and 405 reports 7, then -2.
    lastY_ = y;
    // A purely sideways move reports nothing.
    if (delta != 0)
        Q_EMIT dragged(delta);
    event->accept();
}

void EntertainmentBoardSplitter::mouseReleaseEvent(QMouseEvent *event) {
    // Releasing another button during a drag leaves the drag running.
    if (event->button() == Qt::LeftButton && dragging_)
        endDrag();
    event->accept();
}

void EntertainmentBoardSplitter::endDrag() {
    // Cleared before the signal, so slots run with the drag already over.
    dragging_ = false;
    Q_EMIT dragEnded();
}
