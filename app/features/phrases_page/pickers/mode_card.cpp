/*
 * Shows a tappable card with a round icon, a title and a subtitle. The texts are child labels
 * placed by a layout, while the frame, circle and icon are painted by the card, so the layout's
 * left margin has to keep the icon's place free. The highlight is fixed at construction and
 * selects the colours throughout; hovering changes only the background. A left press followed by a
 * release inside the card calls onTap_.
 */
#include "features/phrases_page/pickers/mode_card.h"

#include "main/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 14;
constexpr int kRadius = 14;
constexpr int kGap = 12;
const QColor kSeed = QColor::fromRgba(AppTheme::seedColor);
const QColor kNeutralBackground(0xF5, 0xF6, 0xF8);
const QColor kNeutralBorder(0xE5, 0xE7, 0xEB);
const QColor kDark(0x1F, 0x29, 0x37);
const QColor kGrey(0x6B, 0x72, 0x80);

// alpha replaces the colour's own alpha, on a scale of 0 to 255, and the original is left
// untouched.
QColor tinted(const QColor &color, int alpha) {
    QColor tint = color;
    tint.setAlpha(alpha);
    return tint;
}

// Plain text format shows any markup in the text as typed. The label lets mouse events through, so
// a press on the text reaches the card. The text scale is read once, when the label is made: 15 at
// a scale of 1.2 gives 18 px.
QLabel *cardLabel(const QString &text, int pixelSize, bool bold, const QColor &color,
                  QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(qRound(pixelSize * AppTheme::textScale()));
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

ModeCard::ModeCard(ModeIcon icon, const QString &title, const QString &subtitle, bool highlighted,
                   std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , icon_(icon)
    , highlighted_(highlighted)
    , onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    title_ = cardLabel(title, 15, true, highlighted ? kSeed : kDark, this);
    title_->setObjectName(QStringLiteral("modeTitle"));
    subtitle_ = cardLabel(subtitle, 12, false, kGrey, this);
    subtitle_->setObjectName(QStringLiteral("modeSubtitle"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    // Takes up spare height so that short texts stay at the top, beside the icon.
    texts->addStretch();
    auto *row = new QHBoxLayout(this);
    // The left margin is the icon's padding, its diameter and the gap to the text, since the
    // layout knows nothing of the painted circle.
    row->setContentsMargins(kPadding + iconCircle + kGap, kPadding, kPadding, kPadding);
    row->addLayout(texts, 1);
    // Keeps the circle and its padding whole when the texts are shorter than the icon.
    setMinimumHeight(iconCircle + 2 * kPadding);
}

QString ModeCard::title() const {
    return title_->text();
}

QString ModeCard::subtitle() const {
    return subtitle_->text();
}

void ModeCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tint is translucent, so the parent shows through. Hovering raises it from about 10 % to
    // 16 % opacity; a neutral card gets slightly lighter instead.
    QColor background = highlighted_ ? tinted(kSeed, 26) : kNeutralBackground;
    if (hovered_)
        background = highlighted_ ? tinted(kSeed, 40) : background.lighter(103);
    const QColor border = highlighted_ ? tinted(kSeed, 160) : kNeutralBorder;
    // The half-pixel inset centres a 1 px outline on whole pixels, so it stays sharp and inside
    // the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, highlighted_ ? 1.5 : 1));
    painter.setBrush(background);
    painter.drawRoundedRect(frame, kRadius, kRadius);

    const QRectF circle(kPadding, kPadding, iconCircle, iconCircle);
    painter.setPen(highlighted_ ? Qt::NoPen : QPen(kNeutralBorder, 1));
    painter.setBrush(highlighted_ ? kSeed : QColor(Qt::white));
    painter.drawEllipse(circle);
    paintIcon(painter, circle);
}

// Draws around the circle's centre in fixed pixel sizes, so the icon does not grow with
// iconCircle. An icon without a case here would leave the circle empty.
void ModeCard::paintIcon(QPainter &painter, const QRectF &circle) const {
    const QColor ink = highlighted_ ? QColor(Qt::white) : kDark;
    const QPointF c = circle.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    switch (icon_) {
    case ModeIcon::playCircle: {
        // A filled disc with the play triangle cut out of it.
        QPainterPath disc;
        disc.addEllipse(c, 11, 11);
        QPainterPath triangle;
        // The corners average to x -0.17 and y 0, so the triangle looks centred although its tip
        // reaches further than its base.
        triangle.moveTo(c + QPointF(-3.5, -6));
        triangle.lineTo(c + QPointF(6.5, 0));
        triangle.lineTo(c + QPointF(-3.5, 6));
        triangle.closeSubpath();
        painter.drawPath(disc.subtracted(triangle));
        break;
    }
    case ModeIcon::soundWave: {
        const double heights[] = {6, 14, 20, 12, 18, 8};
        const double barWidth = 2.6;
        const double step = 4.2;
        // Six bars span five steps, so the first bar's centre lies 2.5 steps left of the middle:
        // 10.5 px, matched by the last on the right. Another bar in heights needs this factor
        // changed too.
        double x = c.x() - step * 2.5 - barWidth / 2;
        for (double h : heights) {
            painter.drawRoundedRect(QRectF(x, c.y() - h / 2, barWidth, h), 1.3, 1.3);
            x += step;
        }
        break;
    }
    case ModeIcon::remoteControl: {
        QPainterPath body;
        body.addRoundedRect(QRectF(c.x() - 6.5, c.y() - 11, 13, 22), 3.5, 3.5);
        // The holes are one large button above two rows of two small ones, at 2 and 6.5 px below
        // the centre. They are cut out of the body, so the circle's colour shows through them.
        QPainterPath holes;
        holes.addEllipse(QPointF(c.x(), c.y() - 5), 3, 3);
        for (int i = 0; i < 2; ++i) {
            holes.addEllipse(QPointF(c.x() - 2.5, c.y() + 2 + i * 4.5), 1.3, 1.3);
            holes.addEllipse(QPointF(c.x() + 2.5, c.y() + 2 + i * 4.5), 1.3, 1.3);
        }
        painter.drawPath(body.subtracted(holes));
        break;
    }
    }
}

// Pressing another button while the left one is held clears pressed_ and so cancels the tap.
// Accepting the event keeps it from passing on to the parent.
void ModeCard::mousePressEvent(QMouseEvent *event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

// A release counts only if the press began on this card and ends inside it. pressed_ is cleared
// before onTap_ runs, so a callback that opens a dialog leaves no press pending. An empty onTap_
// is allowed; calling it unchecked would throw.
void ModeCard::mouseReleaseEvent(QMouseEvent *event) {
    const bool tapped = pressed_ && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tapped && onTap_)
        onTap_();
}

void ModeCard::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void ModeCard::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}
