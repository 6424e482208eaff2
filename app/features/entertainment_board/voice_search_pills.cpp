/*
 * Paints gradient buttons with an icon and a label, and lines up three of them that start a voice
 * search. The row's constructor builds each pill with an action bound to one search type; a click
 * runs that action, which calls pressPill if the search still exists. sizeHint and paintEvent
 * share the constants below and labelFont(), so a change to one of these affects both the measured
 * and the painted pill.
 */
#include "features/entertainment_board/voice_search_pills.h"

#include "features/entertainment_board/entertainment_voice_search.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int kHeight = 34;
constexpr int kIconSize = 16;
constexpr int kPadding = 14;
constexpr int kIconGap = 6;
} // namespace

VoiceHighlightPill::VoiceHighlightPill(QColor from, QColor to, VoiceIcon icon, const QString &label,
                                       std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , from_(from)
    , to_(to)
    , icon_(icon) {
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    QColor glow = from;
    // The shadow is the first colour at 45 percent opacity, so it reads as a glow of the pill
    // itself.
    glow.setAlphaF(0.45);
    shadow->setColor(glow);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);
    // The action is called without a test, so it must hold a callable.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QFont VoiceHighlightPill::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// Padding, icon and gap take 28 + 16 + 6 = 50 pixels, so a label 52 wide gives a pill of 102.
QSize VoiceHighlightPill::sizeHint() const {
    const int text = QFontMetrics(labelFont()).horizontalAdvance(this->text());
    return {kPadding * 2 + kIconSize + kIconGap + text, kHeight};
}

void VoiceHighlightPill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel keeps the smoothed edge inside the widget. At a height of 34 the
    // box is 33 high, and the radius of 16.5 rounds the ends into half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(box.topLeft(), box.topRight());
    gradient.setColorAt(0, hovered_ ? from_.lighter(110) : from_);
    gradient.setColorAt(1, hovered_ ? to_.lighter(110) : to_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRectF icon(kPadding, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintVoiceIcon(painter, icon, icon_, Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(labelFont());
    // The icon ends at x = 30, so the label starts at 36 and has the width less 50, exactly the
    // text width that sizeHint allowed for.
    const QRectF label(icon.right() + kIconGap, 0, width() - icon.right() - kIconGap - kPadding,
                       height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

void VoiceHighlightPill::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    // The hover state shows only in the painted gradient, so a change needs a repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void VoiceHighlightPill::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

VoiceHighlightPill *VoiceSearchPills::_buildVoiceHighlightPill(QColor from, QColor to,
                                                               VoiceIcon icon, const QString &label,
                                                               std::function<void()> action) {
    // The pill is created without a parent; in the constructor below, adding it to the row's
    // layout gives it one.
    return new VoiceHighlightPill(from, to, icon, label, std::move(action));
}

VoiceSearchPills::VoiceSearchPills(EntertainmentVoiceSearch *search, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    // The pills may outlive the search, so each action holds a guarded pointer and a press after
    // the search has gone does nothing.
    QPointer<EntertainmentVoiceSearch> target(search);
    auto press = [target](AiSearchType type) {
        return [target, type] {
            if (target)
                target->pressPill(type);
        };
    };
    // pill() uses the enum value as the index, so the entries must stay in the order of
    // AiSearchType's values.
    pills_[0] = _buildVoiceHighlightPill(QColor(0xFFFF6B3D), QColor(0xFFFF9F66), VoiceIcon::search,
                                         QStringLiteral("搜自定义"), press(AiSearchType::custom));
    pills_[1] =
        _buildVoiceHighlightPill(QColor(0xFF6366F1), QColor(0xFFC084FC), VoiceIcon::sparkle,
                                 QStringLiteral("高情商回弹幕"), press(AiSearchType::danmu));
    pills_[2] =
        _buildVoiceHighlightPill(QColor(0xFF0EA5E9), QColor(0xFF38BDF8), VoiceIcon::gift,
                                 QStringLiteral("感谢礼物"), press(AiSearchType::thanksGift));
    for (VoiceHighlightPill *pill : pills_)
        row->addWidget(pill);
}

VoiceHighlightPill *VoiceSearchPills::pill(AiSearchType type) const {
    // There is no range check: the value of type must be 0, 1 or 2.
    return pills_[int(type)];
}
