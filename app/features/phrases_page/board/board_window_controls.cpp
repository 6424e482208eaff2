/*
 * Paints the board's window buttons, their panel and the connection dots from vector shapes and
 * handles their hover, tooltip and fade behaviour. The panel creates its buttons once; setState
 * later swaps only icons and the pin's tooltip, and clicks are left to whoever fetches the buttons
 * through the accessors. Buttons and panel paint through StoredPaint under a state string, while
 * the dots paint directly on each frame of a fade. Tooltips come from an event filter with a timer
 * of its own, attached to each button.
 */
#include "features/phrases_page/board/board_window_controls.h"

#include "core/utils/clock.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

// Both the size of an icon in its button and the grid its coordinates are written on. At 24 the
// scale would still be 1, leaving the shapes 16 px large in a corner of the box.
constexpr int kIconSize = 16;
constexpr int kTooltipDelayMs = 250;

// The direction must have length 1, as size is multiplied onto it. For tip (8, 1.5), direction (0,
// -1) and size 2.2 the normal is (1, 0), so the head runs from (10.2, 3.7) over the tip to (5.8,
// 3.7).
void drawArrowHead(QPainterPath &path, QPointF tip, QPointF direction, qreal size) {
    const QPointF normal(-direction.y(), direction.x());
    path.moveTo(tip - direction * size + normal * size);
    path.lineTo(tip);
    path.lineTo(tip - direction * size - normal * size);
}

// Our own line icons on a 16 px grid.
void paintIcon(QPainter &painter, BoardWindowButton::Icon icon, const QRectF &box, QColor color) {
    // The shift, scale and pen set here must not reach the caller, which goes on to draw the label
    // in widget coordinates.
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / kIconSize, box.height() / kIconSize);
    // The width is in grid units, so lines grow and shrink with the box.
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    using Icon = BoardWindowButton::Icon;
    switch (icon) {
    case Icon::move:
        path.moveTo(8, 1.5);
        path.lineTo(8, 14.5);
        path.moveTo(1.5, 8);
        path.lineTo(14.5, 8);
        drawArrowHead(path, {8, 1.5}, {0, -1}, 2.2);
        drawArrowHead(path, {8, 14.5}, {0, 1}, 2.2);
        drawArrowHead(path, {1.5, 8}, {-1, 0}, 2.2);
        drawArrowHead(path, {14.5, 8}, {1, 0}, 2.2);
        break;
    case Icon::pin:
    case Icon::pinFilled: {
        // The head has a path of its own so that the filled variant fills it alone; the needle
        // goes into the shared path stroked at the end.
        QPainterPath head;
        head.moveTo(5, 2);
        head.lineTo(11, 2);
        head.lineTo(10, 7);
        head.lineTo(12.5, 9.5);
        head.lineTo(3.5, 9.5);
        head.lineTo(6, 7);
        head.closeSubpath();
        if (icon == Icon::pinFilled)
            painter.setBrush(color);
        painter.drawPath(head);
        path.moveTo(8, 9.5);
        path.lineTo(8, 14.5);
        break;
    }
    case Icon::minimize:
        path.moveTo(3, 8.5);
        path.lineTo(13, 8.5);
        break;
    case Icon::fullScreen:
        path.moveTo(2, 6);
        path.lineTo(2, 2);
        path.lineTo(6, 2);
        path.moveTo(10, 2);
        path.lineTo(14, 2);
        path.lineTo(14, 6);
        path.moveTo(14, 10);
        path.lineTo(14, 14);
        path.lineTo(10, 14);
        path.moveTo(6, 14);
        path.lineTo(2, 14);
        path.lineTo(2, 10);
        break;
    case Icon::exitFullScreen:
        path.moveTo(6, 2);
        path.lineTo(6, 6);
        path.lineTo(2, 6);
        path.moveTo(10, 2);
        path.lineTo(10, 6);
        path.lineTo(14, 6);
        path.moveTo(14, 10);
        path.lineTo(10, 10);
        path.lineTo(10, 14);
        path.moveTo(2, 10);
        path.lineTo(6, 10);
        path.lineTo(6, 14);
        break;
    case Icon::close:
        path.moveTo(3, 3);
        path.lineTo(13, 13);
        path.moveTo(13, 3);
        path.lineTo(3, 13);
        break;
    }
    // A filled pin leaves its colour in the brush, and the shared path is meant to be lines only.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

} // namespace

// The widget owns the new object, so callers may ignore the result and must not delete it.
DelayedToolTip *DelayedToolTip::install(QWidget *widget, int delayMs) {
    return new DelayedToolTip(widget, delayMs);
}

DelayedToolTip::DelayedToolTip(QWidget *widget, int delayMs)
    : QObject(widget)
    , widget_(widget)
    , timer_(new ClockTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(delayMs);
    connect(timer_, &ClockTimer::timeout, this, [this] {
        // The text is read when the timer fires, so a tooltip set or changed after install is the
        // one shown. An empty text shows nothing.
        if (widget_->underMouse() && !widget_->toolTip().isEmpty())
            QToolTip::showText(QCursor::pos(), widget_->toolTip(), widget_);
    });
    widget->installEventFilter(this);
}

// Apart from the style's own tooltip event, the filter only watches: the widget still receives the
// events.
bool DelayedToolTip::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        return true; // shown by the timer instead
    case QEvent::Enter:
        timer_->start();
        break;
    case QEvent::Leave:
    // After a press the tooltip stays away until the mouse leaves and enters again, since only
    // Enter starts the timer.
    case QEvent::MouseButtonPress:
        timer_->stop();
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

BoardWindowButton::BoardWindowButton(Icon icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , icon_(icon) {
    setText(label);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    DelayedToolTip::install(this, kTooltipDelayMs);
}

void BoardWindowButton::setIcon(Icon icon) {
    // An unchanged icon causes no repaint, so the panel can pass its state in as often as it
    // likes.
    if (icon == icon_)
        return;
    icon_ = icon;
    update();
}

// Without a label this is 16 + 16 = 32, a square. A 24 px label gives 60: the text starts at 28
// and ends at 52, which leaves 8 on both sides. The 12 px font has to match the one in drawButton
// or labels get cut.
QSize BoardWindowButton::sizeHint() const {
    QFont font = this->font();
    font.setPixelSize(12);
    const int label = text().isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(text()) + 4;
    return QSize(kIconSize + 16 + label, 32);
}

void BoardWindowButton::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BoardWindowButton::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BoardWindowButton::paintEvent(QPaintEvent *) {
    // Names what the picture depends on besides the widget's size. Anything new that drawButton
    // reads belongs in here too, or two different looks would share one state.
    const QString state = QStringLiteral("%1|%2|%3|%4|%5")
                              .arg(int(icon_))
                              .arg(text(), font().key())
                              .arg(hovered_)
                              .arg(isDown());
    drawn_.paint(this, state, [this](QPainter &painter) { drawButton(painter); });
}

void BoardWindowButton::drawButton(QPainter &painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered_ || isDown()) {
        painter.setPen(Qt::NoPen);
        // A press outranks hovering: the backdrop's alpha is 46 while down and 30 otherwise.
        painter.setBrush(QColor(255, 255, 255, isDown() ? 46 : 30));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
    const QColor color =
        icon_ == Icon::pinFilled ? QColor::fromRgba(BoardWindowControls::kPinnedColor) : Qt::white;
    const QRectF iconBox(8, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintIcon(painter, icon_, iconBox, color);
    if (!text().isEmpty()) {
        QFont font = this->font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(iconBox.right() + 4, 0, width() - iconBox.right() - 4, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

BoardWindowControls::BoardWindowControls(QWidget *parent)
    : QWidget(parent)
    , move_(new BoardWindowButton(BoardWindowButton::Icon::move, QStringLiteral("移动"), this))
    , pin_(new BoardWindowButton(BoardWindowButton::Icon::pin, {}, this))
    , minimize_(new BoardWindowButton(BoardWindowButton::Icon::minimize, {}, this))
    , fullScreen_(new BoardWindowButton(BoardWindowButton::Icon::fullScreen, {}, this))
    , exit_(new BoardWindowButton(BoardWindowButton::Icon::close, {}, this)) {
    setObjectName(QStringLiteral("boardWindowControls"));
    move_->setObjectName(QStringLiteral("boardMove"));
    pin_->setObjectName(QStringLiteral("boardPin"));
    minimize_->setObjectName(QStringLiteral("boardMinimize"));
    fullScreen_->setObjectName(QStringLiteral("boardFullScreen"));
    exit_->setObjectName(QStringLiteral("boardExit"));
    move_->setToolTip(QStringLiteral("移动（按住拖动）"));
    // Replaces the pointing hand that the button's constructor set.
    move_->setCursor(Qt::SizeAllCursor);
    minimize_->setToolTip(QStringLiteral("最小化"));
    fullScreen_->setToolTip(QStringLiteral("全屏/退出全屏"));
    exit_->setToolTip(QStringLiteral("退出"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    // The order of this list is the order in the row.
    for (QWidget *button : {static_cast<QWidget *>(move_), static_cast<QWidget *>(pin_),
                            static_cast<QWidget *>(minimize_), static_cast<QWidget *>(fullScreen_),
                            static_cast<QWidget *>(exit_)})
        layout->addWidget(button);
    // Gives the pin its first tooltip, which is not set above, and starts both switching icons in
    // their off state.
    setState(false, false);
}

// Only shows a state; the window itself is not touched. The pin's icon tells how things are now,
// while its tooltip names what the next click does. The full screen tooltip covers both directions
// and stays.
void BoardWindowControls::setState(bool alwaysOnTop, bool fullScreen) {
    pin_->setIcon(alwaysOnTop ? BoardWindowButton::Icon::pinFilled : BoardWindowButton::Icon::pin);
    pin_->setToolTip(alwaysOnTop ? QStringLiteral("取消置顶") : QStringLiteral("置顶"));
    fullScreen_->setIcon(fullScreen ? BoardWindowButton::Icon::exitFullScreen
                                    : BoardWindowButton::Icon::fullScreen);
}

void BoardWindowControls::paintEvent(QPaintEvent *) {
    // The panel has a single look, so its state is the same for each paint.
    panel_.paint(this, QString(), [this](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    });
}

BoardStatusDots::BoardStatusDots(QWidget *parent)
    : QWidget(parent)
    , fadeTimer_(new ClockTimer(this)) {
    setObjectName(QStringLiteral("boardStatusDots"));
    // Clicks on the dots go to whatever lies beneath them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fadeTimer_->setInterval(16);
    connect(fadeTimer_, &ClockTimer::timeout, this, [this] {
        // The last tick still repaints after stopping the timer; progress is then 1, so the new
        // dots end fully opaque.
        if (fadeProgress() >= 1)
            fadeTimer_->stop();
        update();
    });
}

void BoardStatusDots::setState(bool connected, bool phoneText) {
    const Dots next{connected, phoneText};
    // Repeating the current state must not restart a running fade.
    if (next == shown_)
        return;
    // A change during a fade starts from what is mostly on screen by then.
    if (fadeProgress() >= 0.5)
        fadingOut_ = shown_;
    // The order matters: the old dots are kept and the old start time is read before both are
    // replaced. 30 ms into a fade progress is 0.3 and fadingOut_ stays as it is; at 70 ms it is
    // 0.7 and the dots fading in become the ones to fade out.
    shown_ = next;
    fadeStartMs_ = Clock::instance().monotonicMs();
    fadeTimer_->start();
    update();
}

// A stopped timer means no fade, which also covers the time before the first change, when no start
// time is set. 25 ms into a fade gives 0.25, and a late tick at 250 ms is held at 1.
qreal BoardStatusDots::fadeProgress() const {
    if (!fadeTimer_->isActive())
        return 1;
    const qint64 elapsed = Clock::instance().monotonicMs() - fadeStartMs_;
    return std::clamp(qreal(elapsed) / kFadeMs, qreal(0), qreal(1));
}

// Room for two dots, 8 + 5 + 8 = 21 wide, even while one is shown, so the widget keeps its size.
QSize BoardStatusDots::sizeHint() const {
    return QSize(2 * kDot + kGap, kDot);
}

void BoardStatusDots::paintDots(QPainter &painter, const Dots &dots, qreal opacity) const {
    if (opacity <= 0)
        return;
    painter.setOpacity(opacity);
    // At the hinted width of 21 a lone dot sits centred at 6.5; a pair sits at 0 and 13.
    const qreal left = dots.phoneText ? 0 : (width() - kDot) / 2.0;
    painter.setBrush(dots.connected ? QColor(0x30, 0xDC, 0x6B) : QColor(0xF0, 0x3E, 0x3E));
    painter.drawEllipse(QRectF(left, 0, kDot, kDot));
    if (dots.phoneText) {
        painter.setBrush(QColor(0x2F, 0x80, 0xED));
        painter.drawEllipse(QRectF(kDot + kGap, 0, kDot, kDot));
    }
}

void BoardStatusDots::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Read once so that both opacities belong to the same moment: at 0.25 the old dots get 0.75
    // and the new ones, drawn over them, 0.25.
    const qreal progress = fadeProgress();
    if (progress < 1)
        paintDots(painter, fadingOut_, 1 - progress);
    paintDots(painter, shown_, progress);
}
