/*
 * Draws the board's bottom bar and its row of chip buttons, which scrolls sideways when the chips
 * are wider than the bar. The scroll position lives in a BoardBottomBarScroll controller, not in
 * the row: wheel, edge hints and animation call jumpTo(), and its changed signal makes the row
 * move the strip and update the hints. Whenever the row's width or its chips change, the row
 * passes the new scroll range to attach(), which also pulls the offset back into range. Without a
 * controller the row stays at offset 0 and shows no hints.
 */
#include "widgets/board/board_bottom_bar.h"

#include "core/window/window_move_handle.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kChipRadius = 18;
constexpr int kChipPadX = 12;
constexpr int kChipPadY = 7;
constexpr int kChevronSize = 22;

// Works on a copy, so the caller's colour keeps its own alpha.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// A chevron at one side of the row: black at that edge fading inwards, taps scroll the row.
class EdgeHint : public QWidget {
public:
    EdgeHint(Qt::Alignment alignment, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , alignment_(alignment)
        , onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(alignment == Qt::AlignLeft ? QStringLiteral("boardBarHintLeft")
                                                 : QStringLiteral("boardBarHintRight"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool left = alignment_ == Qt::AlignLeft;
        // The gradient starts at the outer edge on either side, so the chips seem to fade out
        // beneath the hint.
        QLinearGradient fade(left ? QPointF(0, 0) : QPointF(width(), 0),
                             left ? QPointF(width(), 0) : QPointF(0, 0));
        fade.setColorAt(0, QColor(0, 0, 0, 224));
        fade.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), fade);
        const QRectF box(QPointF(0, 0), QSizeF(kChevronSize, kChevronSize));
        const QRectF icon = QRectF(box).translated(
            QPointF((width() - kChevronSize) / 2.0, (height() - kChevronSize) / 2.0));
        QPainterPath chevron;
        // x0 is where both arms end and x1 is the tip. On the left the tip lies at 0.38 of the
        // width and the ends at 0.62, so it points left; the right side swaps them.
        const qreal x0 = icon.left() + icon.width() * (left ? 0.62 : 0.38);
        const qreal x1 = icon.left() + icon.width() * (left ? 0.38 : 0.62);
        chevron.moveTo(x0, icon.top() + icon.height() * 0.25);
        chevron.lineTo(x1, icon.center().y());
        chevron.lineTo(x0, icon.top() + icon.height() * 0.75);
        painter.setPen(
            QPen(QColor(255, 255, 255, 235), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
    }
    // Accepting the press keeps it from passing to the parent widgets and makes sure the matching
    // release arrives here.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Letting go outside the hint cancels the tap, as with an ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    Qt::Alignment alignment_;
    std::function<void()> onTap_;
};

} // namespace

// Out-of-range targets are clamped, not refused. An unchanged offset emits nothing, so pushing on
// at either end causes no layout work.
void BoardBottomBarScroll::jumpTo(qreal offset) {
    offset = std::clamp<qreal>(offset, 0, maxExtent_);
    if (offset == offset_)
        return;
    offset_ = offset;
    Q_EMIT changed();
}

// Called again on every size or content change, not just once. With offset 120 and a range that
// shrinks to 80, the offset becomes 80. changed is emitted even when the numbers stay the same, so
// the row always places itself again.
void BoardBottomBarScroll::attach(qreal maxExtent) {
    hasClient_ = true;
    maxExtent_ = std::max<qreal>(maxExtent, 0);
    if (offset_ > maxExtent_)
        offset_ = maxExtent_;
    Q_EMIT changed();
}

BoardBottomBarAction::BoardBottomBarAction(const QString &label, QColor color, bool active,
                                           std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent) {
    // A click on a chip leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setLook(label, color, active);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

// Can be called freely with the current look, as it then returns without repainting. Only a new
// label alters the chip's size; updateGeometry() then reaches the strip as a layout request, which
// the row's event filter turns into a new scroll range.
void BoardBottomBarAction::setLook(const QString &label, QColor color, bool active) {
    if (label == text() && color == color_ && active == active_)
        return;
    const bool resized = label != text();
    setText(label);
    color_ = color;
    active_ = active;
    if (resized)
        updateGeometry();
    update();
}

// Used for both measuring and drawing; if the two differed, the label could outgrow the chip.
QFont BoardBottomBarAction::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return font;
}

// The height does not depend on the label: 13 * 1.1 = 14.3 rounds up to 15, plus twice 7 gives 29.
// A label 40.3 wide gives 41 + 24 = 65.
QSize BoardBottomBarAction::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const qreal textHeight = std::ceil(13 * 1.1);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kChipPadX,
                 int(textHeight) + 2 * kChipPadY);
}

void BoardBottomBarAction::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BoardBottomBarAction::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BoardBottomBarAction::paintEvent(QPaintEvent *) {
    // Names what the drawing depends on apart from the chip's size: label, colour, font, and the
    // active, hovered and pressed flags. Anything new that drawChip() reads belongs in here too.
    const QString state = QStringLiteral("%1|%2|%3|%4|%5|%6")
                              .arg(text(), color_.name(QColor::HexArgb), labelFont().key())
                              .arg(active_)
                              .arg(hovered_)
                              .arg(isDown());
    drawn_.paint(this, state, [this](QPainter &painter) { drawChip(painter); });
}

void BoardBottomBarAction::drawChip(QPainter &painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the one-pixel outline on whole pixels and keeps it inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // At the hinted height of 29 the box is 28 high, so the radius is 14 and the ends are full
    // half circles.
    const qreal radius = std::min(kChipRadius, box.height() / 2);
    // The chip's own colour tints the background only while active; the label uses it in both
    // states.
    const QColor base = active_ ? color_ : QColor(Qt::white);
    painter.setPen(QPen(withAlpha(base, active_ ? 0.55 : 0.22), 1));
    painter.setBrush(withAlpha(base, active_ ? 0.18 : 0.08));
    painter.drawRoundedRect(box, radius, radius);
    if (isDown() || hovered_) {
        painter.setPen(Qt::NoPen);
        // Pressed wins over hovered, since the pointer is normally over the chip during a press.
        painter.setBrush(withAlpha(Qt::white, isDown() ? 0.12 : 0.10));
        painter.drawRoundedRect(box, radius, radius);
    }
    painter.setFont(labelFont());
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

BoardBottomBarScrollRow::BoardBottomBarScrollRow(BoardBottomBarScroll *controller, QWidget *parent)
    : QWidget(parent)
    , strip_(new QWidget(this))
    , stripLayout_(new QHBoxLayout(strip_))
    , animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("boardBottomBarRow"));
    stripLayout_->setContentsMargins(kInset, 0, kInset, 0);
    stripLayout_->setSpacing(kChipGap);
    // Keeps the strip at the full width of its chips even when the row is narrower; the row then
    // shows a window onto it.
    stripLayout_->setSizeConstraint(QLayout::SetFixedSize);
    strip_->installEventFilter(this);
    leftHint_ = new EdgeHint(
        Qt::AlignLeft, [this] { scrollBy(-kHintStep); }, this);
    rightHint_ = new EdgeHint(
        Qt::AlignRight, [this] { scrollBy(kHintStep); }, this);
    leftHint_->hide();
    rightHint_->hide();
    animation_->setDuration(kHintAnimationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // The animation moves the controller, not the strip, so it takes the same path as the wheel.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (controller_)
            controller_->jumpTo(value.toReal());
    });
    // Has to come last: it places the strip and both hints, which must exist by then.
    setController(controller);
}

BoardBottomBarScrollRow::~BoardBottomBarScrollRow() {
    if (controller_)
        controller_->detach();
}

void BoardBottomBarScrollRow::setController(BoardBottomBarScroll *controller) {
    if (controller == controller_)
        return;
    if (controller_) {
        // Disconnected before detach(), so nothing the old controller emits from here on reaches
        // this row.
        controller_->disconnect(this);
        controller_->detach();
    }
    controller_ = controller;
    if (controller_) {
        connect(controller_, &BoardBottomBarScroll::changed, this, [this] {
            place();
            syncOverflow();
        });
        controller_->attach(maxExtent());
    }
    place();
    syncOverflow();
}

// Takes over the given widgets and deletes the previous ones. Pass new widgets each time: one that
// is already in the row would be deleted along with the old set.
void BoardBottomBarScrollRow::setChildren(const QList<QWidget *> &children) {
    while (QLayoutItem *item = stripLayout_->takeAt(0)) {
        // Deferred, so that a chip's own click handler may rebuild the row.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (QWidget *child : children) {
        child->setParent(strip_);
        stripLayout_->addWidget(child, 0, Qt::AlignVCenter);
        child->show();
    }
    // Computes the layout now, so that maxExtent() measures the new chips and not the old ones.
    stripLayout_->activate();
    if (controller_)
        controller_->attach(maxExtent());
    place();
    syncOverflow();
}

// How far the strip can move: 900 of chips in a row of 600 gives 300, and 0 when they all fit.
qreal BoardBottomBarScrollRow::maxExtent() const {
    return std::max(0, strip_->sizeHint().width() - width());
}

void BoardBottomBarScrollRow::scrollBy(qreal delta) {
    if (!controller_)
        return;
    // Starts from the offset of the moment, so a second tap during the animation goes one step on
    // from there and does not add to the first target.
    const qreal from = controller_->offset();
    const qreal to = std::clamp<qreal>(from + delta, 0, maxExtent());
    if (to == from)
        return;
    animation_->stop();
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    animation_->start();
}

void BoardBottomBarScrollRow::place() {
    const QSize stripSize = strip_->sizeHint();
    const qreal offset = controller_ ? controller_->offset() : 0;
    // A larger offset moves the strip further left: offset 40 puts it at x = -40. It is centred
    // vertically.
    strip_->setGeometry(-qRound(offset), (height() - stripSize.height()) / 2, stripSize.width(),
                        stripSize.height());
    leftHint_->setGeometry(0, 0, kHintWidth, height());
    rightHint_->setGeometry(width() - kHintWidth, 0, kHintWidth, height());
}

void BoardBottomBarScrollRow::syncOverflow() {
    bool left = false;
    bool right = false;
    if (controller_ && controller_->hasClient()) {
        // Half a pixel of tolerance, as offsets are fractional and a hint should not stay for a
        // remainder too small to see.
        left = controller_->offset() > 0.5;
        right = controller_->offset() < maxExtent() - 0.5;
    }
    if (left == canScrollLeft_ && right == canScrollRight_)
        return;
    canScrollLeft_ = left;
    canScrollRight_ = right;
    leftHint_->setVisible(left);
    rightHint_->setVisible(right);
    leftHint_->raise();
    rightHint_->raise();
}

void BoardBottomBarScrollRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A wider row leaves less to scroll, so the range has to be measured again.
    if (controller_)
        controller_->attach(maxExtent());
    place();
    syncOverflow();
}

bool BoardBottomBarScrollRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == strip_ && event->type() == QEvent::LayoutRequest) {
        // Queued because a filter runs before the strip handles the event itself; measuring now
        // could still give the old size. The event is passed on as usual.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (controller_)
                    controller_->attach(maxExtent());
                place();
                syncOverflow();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void BoardBottomBarScrollRow::wheelEvent(QWheelEvent *event) {
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Prefers the exact pixels a touchpad reports. A plain wheel has only the angle, whose usual
    // 120 per notch is then used as 120 pixels.
    const QPoint delta = pixels.isNull() ? angle : pixels;
    // Sideways movement takes precedence; without it, an ordinary vertical wheel scrolls the row
    // as well.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    if (step == 0 || !controller_) {
        event->ignore();
        return;
    }
    // Accepted even when the row is already at its end, so the wheel does not suddenly act on a
    // widget behind it.
    event->accept();
    // Wheel up or left shows what lies to the left.
    const qreal target = std::clamp<qreal>(controller_->offset() - step, 0, maxExtent());
    if (target != controller_->offset())
        controller_->jumpTo(target);
}

BoardBottomBar::BoardBottomBar(BoardBottomBarScroll *controller, QWidget *parent)
    : QWidget(parent)
    , row_(new BoardBottomBarScrollRow(controller, this)) {
    setObjectName(QStringLiteral("boardBottomBar"));
    WindowMoveHandle::install(this);
}

void BoardBottomBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 204));
    painter.fillRect(QRect(0, 0, width(), 1), QColor(255, 255, 255, 46));
}

void BoardBottomBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Starts one pixel down to leave the light line along the top edge uncovered.
    row_->setGeometry(0, 1, width(), height() - 1);
}
