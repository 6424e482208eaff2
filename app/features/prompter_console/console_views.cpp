/*
 * Builds and paints the console's widgets: a status strip, titled panels and a pad of playback
 * buttons. Data flows down through setState calls, which turn a few flags and optional values into
 * texts, colours and visibility; user input flows back up through std::function callbacks given to
 * the constructors. The pad wires one bundle of actions to its round AI button, its press-and-hold
 * buttons and its click buttons, and forwards the AI flags to the round button. A press that a
 * child ignores travels on to the pad, so the accept and ignore calls in the mouse handlers decide
 * who answers it.
 */
#include "features/prompter_console/console_views.h"

#include "core/utils/plain_text.h"
#include "features/prompter_console/console_format.h"
#include "main/app_theme.h"
#include "widgets/small_spinner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// fromRgba keeps the alpha byte of the theme value, but the style sheets below use name(), which
// yields "#rrggbb" without it.
QColor seed() {
    return QColor::fromRgba(AppTheme::seedColor);
}

// Plain text format makes markup characters in a script title or phone number show literally
// instead of being detected as rich text.
QLabel *plainLabel(const QString &text, const QString &style, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

// QString::arg writes numbers in the C locale here, so 0.35 keeps its dot and cannot be mistaken
// for another entry of the comma-separated list.
QString rgba(const QColor &color, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

// The microphone glyph of the circular button, outlined or filled.
void paintMicrophone(QPainter &painter, const QRectF &box, bool filled) {
    // Each measure is a fraction of the box width, the vertical ones too, so the box should be
    // square. With a side of 52 the pen is 4.16 wide and the capsule spans 17.68 to 34.32 across.
    const qreal w = box.width();
    QPen pen(Qt::white, w * 0.08, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(filled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    const QRectF capsule(box.left() + w * 0.34, box.top() + w * 0.06, w * 0.32, w * 0.52);
    painter.drawRoundedRect(capsule, w * 0.16, w * 0.16);
    painter.setBrush(Qt::NoBrush);
    const QRectF arc(box.left() + w * 0.22, box.top() + w * 0.26, w * 0.56, w * 0.48);
    // Angles are in sixteenths of a degree and run counter-clockwise: starting at 180° and
    // sweeping 180° draws the lower half, a cradle under the capsule. Its lowest point is at 0.26
    // + 0.48 = 0.74 of the width, exactly where the stem starts.
    painter.drawArc(arc, 180 * 16, 180 * 16);
    painter.drawLine(QPointF(box.center().x(), box.top() + w * 0.74),
                     QPointF(box.center().x(), box.top() + w * 0.92));
}

} // namespace

StatusChip::StatusChip(const QString &text, const QColor &color, QWidget *parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:11px;font-weight:bold;background:%2;"
                                 "border:1px solid %3;border-radius:4px;padding:1px 6px;}")
                      .arg(color.name(), rgba(color, 0.10), rgba(color, 0.35)));
}

StatusBar::StatusBar(std::function<void()> onReconnect, std::function<void()> onOpenSettings,
                     QWidget *parent)
    : QFrame(parent) {
    // The style is bound to this object name so that the border and background stay on the bar; a
    // bare rule would also reach the child labels and buttons.
    setObjectName(QStringLiteral("consoleStatusBar"));
    setStyleSheet(QStringLiteral("#consoleStatusBar{background:white;border:1px solid #E5E7EB;"
                                 "border-radius:8px;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    dot_ = new QWidget(this);
    dot_->setFixedSize(8, 8);
    connection_ = plainLabel({}, QStringLiteral("font-weight:bold;font-size:13px;"), this);
    chip_ = new StatusChip(QStringLiteral("AI 跟读中"), seed(), this);
    phone_ = plainLabel({}, QStringLiteral("color:#4B5563;font-size:12px;"), this);
    titleLabel_ = plainLabel({}, QStringLiteral("color:#111827;font-size:12px;"), this);
    titleLabel_->setMinimumWidth(20);
    // Ignored takes the title's size hint out of the layout, so a long title cannot widen the bar,
    // and replacing the text in elideTitle() does not change the space requested for it. The
    // minimum width then sets the floor.
    titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    time_ = plainLabel({}, QStringLiteral("color:#4B5563;font-size:12px;"), this);
    reconnect_ = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                 QStringLiteral("重连"), this);
    reconnect_->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid %1;color:%1;"
                       "border-radius:6px;padding:4px 10px;background:white;}")
            .arg(seed().name()));
    settings_ = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                QStringLiteral("滚动设置"), this);
    settings_->setStyleSheet(QStringLiteral("QPushButton{border:none;color:white;background:%1;"
                                            "border-radius:6px;padding:5px 12px;}")
                                 .arg(seed().name()));
    for (QPushButton *button : {reconnect_, settings_})
        button->setFocusPolicy(Qt::NoFocus);
    connect(reconnect_, &QPushButton::clicked, this, [onReconnect] { onReconnect(); });
    connect(settings_, &QPushButton::clicked, this, [onOpenSettings] { onOpenSettings(); });
    row->addWidget(dot_);
    row->addWidget(connection_);
    row->addWidget(chip_);
    row->addWidget(phone_);
    row->addWidget(titleLabel_, 10);
    row->addWidget(time_);
    // The title has stretch 10 against 1 here. When the title is hidden, this stretch takes the
    // spare width and keeps the two buttons at the right edge.
    row->addStretch(1);
    row->addWidget(reconnect_);
    row->addWidget(settings_);
    // Must come last, because setState() touches the labels made above. The default state gives a
    // red dot and hides the chip, phone, title and time until real data arrives.
    setState({});
}

void StatusBar::setState(const StatusBarState &state) {
    dot_->setStyleSheet(
        QStringLiteral("background:%1;border-radius:4px;")
            .arg(state.connected ? QStringLiteral("#22C55E") : QStringLiteral("#EF4444")));
    connection_->setText(state.connected ? QStringLiteral("通道已连接")
                                         : QStringLiteral("通道未连接"));
    // Starting wins over on: with both flags set the chip reads "AI 启动中", and with neither it is
    // hidden.
    chip_->setVisible(state.aiOn || state.aiStarting);
    chip_->setText(state.aiStarting ? QStringLiteral("AI 启动中") : QStringLiteral("AI 跟读中"));
    // Trimming before the test makes a number of blanks count as missing, so its label is hidden.
    // Otherwise only the masked form reaches the label: "12345678901" becomes "123****8901".
    const QString phone = state.phone.trimmed();
    phone_->setVisible(!phone.isEmpty());
    phone_->setText(maskPhone(phone));
    // An absent title clears title_ and hides the label, while a present but empty one still shows
    // the prefix. title_ must be set before elideTitle(), which reads it.
    title_ = state.scriptTitle ? QStringLiteral("当前稿：") + *state.scriptTitle : QString();
    titleLabel_->setVisible(state.scriptTitle.has_value());
    elideTitle();
    time_->setVisible(state.lastCommandAt.has_value());
    time_->setText(state.lastCommandAt ? QStringLiteral("指令 ") + fmtTime(*state.lastCommandAt)
                                       : QString());
}

QString StatusBar::connectionText() const {
    return connection_->text();
}
// isVisibleTo(this) asks whether the label would show if the bar did, so the getter also works
// before the window is on screen. A hidden label yields an empty string.
QString StatusBar::phoneText() const {
    return phone_->isVisibleTo(this) ? phone_->text() : QString();
}
QString StatusBar::timeText() const {
    return time_->isVisibleTo(this) ? time_->text() : QString();
}
QString StatusBar::chipText() const {
    return chip_->isVisibleTo(this) ? chip_->text() : QString();
}

void StatusBar::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    elideTitle();
}

// Cuts from the full title_ and not from the label's current text, so a wider bar brings back
// characters that an earlier cut removed. The tooltip carries the whole title.
void StatusBar::elideTitle() {
    titleLabel_->setText(
        titleLabel_->fontMetrics().elidedText(title_, Qt::ElideRight, titleLabel_->width()));
    PlainText::setToolTip(titleLabel_, title_);
}

Panel::Panel(const QString &title, const QString &subtitle, QWidget *child, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("consolePanel"));
    setStyleSheet(
        QStringLiteral("#consolePanel{background:white;border:1px solid #E5E7EB;"
                       "border-radius:8px;}"
                       "#consolePanelHeader{background:#F9FAFB;border-top-left-radius:8px;"
                       "border-top-right-radius:8px;}"
                       "#consolePanelDivider{background:#E5E7EB;}"));
    auto *column = new QVBoxLayout(this);
    // The one-pixel margin keeps the header's background from covering the frame's border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("consolePanelHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *texts = new QVBoxLayout(header);
    texts->setContentsMargins(14, 10, 14, 10);
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title, QStringLiteral("font-size:14px;font-weight:bold;"), header));
    texts->addWidget(plainLabel(subtitle, QStringLiteral("font-size:12px;color:#6B7280;"), header));
    auto *divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("consolePanelDivider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);
    column->addWidget(header);
    column->addWidget(divider);
    // The layout makes the panel the child's parent, so the panel deletes it. Stretch 1 gives the
    // child the height left under the header.
    column->addWidget(child, 1);
}

ActionBtn::ActionBtn(const QString &label, const QIcon &icon, std::function<void()> onPressed,
                     QWidget *parent)
    : QPushButton(icon, label, parent)
    , label_(label) {
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(40);
    setIconSize(QSize(16, 16));
    setMinimumWidth(40);
    // Ignoring the label's width lets buttons in one row share the space evenly, whatever their
    // texts; the minimum of 40 still holds.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    labelFont.setBold(true);
    // The font is set on the widget itself so that fontMetrics() in shownText() and the painter in
    // paintEvent() agree on the text width.
    setFont(labelFont);
    // Despite the parameter's name the action is tied to clicked, so a mouse press fires it on
    // release, and only if the pointer is still over the button.
    connect(this, &QPushButton::clicked, this, [onPressed] { onPressed(); });
}

// Drawn here, like the hold buttons: the label is measured with the font it is drawn with and,
// when the room beside the icon is too small, ends in an ellipsis instead of being cut off.
QString ActionBtn::shownText() const {
    // A width of 100 leaves 100 - 16 - 16 - 4 = 64 pixels for the text. The lower bound of 0
    // covers a button narrower than its insets and icon.
    const int room = std::max(width() - 2 * kInset - iconSize().width() - kIconGap, 0);
    return fontMetrics().elidedText(label_, Qt::ElideRight, room);
}

// Replaces the push button's own painting altogether, so of the button's states only being pressed
// changes the look.
void ActionBtn::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xD1D5DB));
    painter.setBrush(QColor(isDown() ? 0xF3F4F6 : 0xFFFFFF));
    // The half-pixel inset keeps the one-pixel outline inside the widget, where it would otherwise
    // be half cut off at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QSize iconSide = iconSize();
    const QString text = shownText();
    const int textWidth = fontMetrics().horizontalAdvance(text);
    // Centres icon, gap and text as one group. At width 100 a 24-pixel text gives (100 - 16 - 4 -
    // 24) / 2 = 28; a text filling all 64 pixels gives 8, which is kInset.
    const int left = (width() - iconSide.width() - kIconGap - textWidth) / 2;
    // The icon's shape in the seed colour.
    QPixmap shape = icon().pixmap(iconSide, devicePixelRatioF());
    // An icon that has no image yields a null pixmap, on which a painter cannot begin.
    if (!shape.isNull()) {
        QPainter tint(&shape);
        // SourceIn keeps the alpha of the pixels already there and replaces their colour, so the
        // fill tints the glyph and leaves its surroundings transparent.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shape.rect(), seed());
    }
    painter.drawPixmap(QRect(QPoint(left, (height() - iconSide.height()) / 2), iconSide), shape);
    painter.setPen(QColor(0x111827));
    painter.setFont(font());
    painter.drawText(QRect(left + iconSide.width() + kIconGap, 0, textWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text);
}

HoldBtn::HoldBtn(const QString &label, const QIcon &icon, std::function<void()> onDown,
                 std::function<void()> onUp, QWidget *parent)
    : QWidget(parent)
    , label_(label)
    , icon_(icon)
    , onDown_(std::move(onDown))
    , onUp_(std::move(onUp)) {
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
}

void HoldBtn::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(down_ ? 0xE5E7EB : 0xF3F4F6));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(label_);
    // 18 is the icon side and 6 the gap, which together make the offset of 24 used for the text
    // below. At width 150 a 26-pixel label puts the icon at 50 and the text at 74.
    const int left = (width() - 18 - 6 - textWidth) / 2;
    icon_.paint(&painter, QRect(left, (height() - 18) / 2, 18, 18));
    painter.setPen(QColor(0x111827));
    painter.drawText(QRect(left + 24, 0, textWidth + 2, height()), Qt::AlignVCenter, label_);
}

void HoldBtn::mousePressEvent(QMouseEvent *event) {
    // Other mouse buttons, and a press while already down, do nothing. The event stays accepted
    // even then, as mouse events are by default, so it does not reach the pad behind.
    if (event->button() != Qt::LeftButton || down_)
        return;
    // The flag is set before the callback, so if onDown_ hides or disables this widget, the
    // resulting event finds the press and ends it with onUp_.
    down_ = true;
    update();
    onDown_();
}

void HoldBtn::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        release();
}

bool HoldBtn::event(QEvent *event) {
    // A press that loses its grab or its widget is a cancelled press.
    switch (event->type()) {
    // Each of these can end a hold without a mouse release, which would leave the action running.
    // EnabledChange also arrives on enabling, where release() does nothing if no press is open.
    case QEvent::Hide:
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::EnabledChange:
        release();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void HoldBtn::release() {
    // This guard pairs each onDown_ with a single onUp_: a mouse release followed by a Hide calls
    // it once. Clearing down_ before the callback keeps that true when onUp_ itself hides the
    // button.
    if (!down_)
        return;
    down_ = false;
    update();
    onUp_();
}

AiFollowCircleButton::AiFollowCircleButton(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
    , spinner_(new SmallSpinner(28, this)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(120, 120);
    spinner_->hide();
}

void AiFollowCircleButton::setState(bool aiOn, bool aiStarting) {
    // Unchanged flags return early, so repeated updates from the console cause no repaint.
    if (on_ == aiOn && starting_ == aiStarting)
        return;
    on_ = aiOn;
    starting_ = aiStarting;
    spinner_->setVisible(starting_);
    // The plain arrow matches mouseReleaseEvent(), which ignores taps while starting.
    setCursor(starting_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QString AiFollowCircleButton::labelText() const {
    if (starting_)
        return QStringLiteral("启动中…");
    return on_ ? QStringLiteral("AI 跟读中") : QStringLiteral("开启 AI 跟读");
}

QString AiFollowCircleButton::noteText() const {
    return on_ && !starting_ ? QStringLiteral("点击关闭采麦") : QStringLiteral("点击开麦跟读");
}

QRectF AiFollowCircleButton::circle() const {
    // The square that encloses the disc, centred in the widget and capped at kMaxSide. A 300 by
    // 160 widget gives side 160 at (70, 0); 400 by 300 gives side 200 at (100, 50). Painting,
    // spinner placement and hit tests share it, so they move together.
    const qreal side = std::min<qreal>({qreal(width()), qreal(height()), qreal(kMaxSide)});
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void AiFollowCircleButton::resizeEvent(QResizeEvent *) {
    const QRectF c = circle();
    // The spinner is a child widget and not part of the painting, so it has to be moved on resize.
    // It sits near the top of the disc, where paintEvent() leaves out the microphone while
    // starting.
    spinner_->move(int(c.center().x() - spinner_->width() / 2.0), int(c.top() + c.height() * 0.22));
}

void AiFollowCircleButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF c = circle();
    painter.setPen(Qt::NoPen);
    painter.setBrush(on_ || starting_ ? seed() : QColor(0x374151));
    painter.drawEllipse(c);
    const qreal iconSide = 52;
    // At the full side of 200, with c.top() as zero, the icon spans 40 to 92, the label 100 to 122
    // and the note 124 to 142. The icon and text heights are fixed; only this top offset scales
    // with the disc.
    const qreal top = c.top() + c.height() * 0.2;
    if (!starting_)
        paintMicrophone(painter, QRectF(c.center().x() - iconSide / 2, top, iconSide, iconSide),
                        on_);
    QFont label = painter.font();
    label.setPixelSize(15);
    label.setBold(true);
    painter.setFont(label);
    painter.setPen(Qt::white);
    const qreal labelTop = top + iconSide + 8;
    painter.drawText(QRectF(c.left(), labelTop, c.width(), 22), Qt::AlignCenter, labelText());
    QFont note = label;
    note.setPixelSize(11);
    note.setBold(false);
    painter.setFont(note);
    painter.setPen(QColor(255, 255, 255, 191));
    painter.drawText(QRectF(c.left(), labelTop + 24, c.width(), 18), Qt::AlignCenter, noteText());
}

void AiFollowCircleButton::mousePressEvent(QMouseEvent *event) {
    // Outside the circle the press belongs to the pad around it.
    if (event->button() == Qt::LeftButton && circle().contains(event->position()))
        event->accept();
    else
        event->ignore();
}

void AiFollowCircleButton::mouseReleaseEvent(QMouseEvent *event) {
    // The position is tested again on release, so dragging off before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && !starting_ && circle().contains(event->position()))
        onTap_();
}

// onTapBody may be empty, as it is checked before use. The other actions are called unchecked by
// the buttons, so the caller must supply them.
TransportPad::TransportPad(const TransportActions &actions, QWidget *parent)
    : QWidget(parent)
    , onTapBody_(actions.onTapBody) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    ai_ = new AiFollowCircleButton(actions.onToggleAi, this);
    // The round button takes the spare height, since the rows below are fixed. The pad needs at
    // least 14 + 120 + 42 + 8 + 40 + 14 = 238 pixels.
    column->addWidget(ai_, 1);
    QStyle *look = style();
    auto *holds = new QHBoxLayout;
    holds->setSpacing(8);
    rewind_ = new HoldBtn(QStringLiteral("快退"), look->standardIcon(QStyle::SP_MediaSeekBackward),
                          actions.onRewindDown, actions.onRewindUp, this);
    forward_ = new HoldBtn(QStringLiteral("快进"), look->standardIcon(QStyle::SP_MediaSeekForward),
                           actions.onForwardDown, actions.onForwardUp, this);
    holds->addWidget(rewind_);
    holds->addWidget(forward_);
    column->addLayout(holds);
    // Column spacing is 0, so this is the explicit gap between the two button rows.
    column->addSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // Creates a click button, lists it for action() and places it in the row; the order of the
    // calls below is the order on screen.
    const auto add = [&](const QString &label, QStyle::StandardPixmap icon,
                         const std::function<void()> &action) {
        auto *button = new ActionBtn(label, look->standardIcon(icon), action, this);
        actions_.append(button);
        row->addWidget(button);
    };
    add(QStringLiteral("上一个"), QStyle::SP_MediaSkipBackward, actions.onPrev);
    add(QStringLiteral("重置"), QStyle::SP_BrowserReload, actions.onReset);
    add(QStringLiteral("下一个"), QStyle::SP_MediaSkipForward, actions.onNext);
    column->addLayout(row);
}

void TransportPad::setState(bool aiOn, bool aiStarting) {
    ai_->setState(aiOn, aiStarting);
}

// Compares the full label, not the shortened text on screen, and returns null when nothing
// matches.
ActionBtn *TransportPad::action(const QString &label) const {
    for (ActionBtn *button : actions_)
        if (button->label() == label)
            return button;
    return nullptr;
}

void TransportPad::mousePressEvent(QMouseEvent *event) {
    // Reached by presses on the bare pad and by those a child ignored, such as beside the disc.
    // The mouse button is not checked, so a right press counts too.
    if (onTapBody_)
        onTapBody_();
    // The base handler ignores the event, so the press goes on to the pad's parent after the
    // callback.
    QWidget::mousePressEvent(event);
}
