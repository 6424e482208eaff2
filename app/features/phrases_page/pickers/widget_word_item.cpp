/*
 * Shows one script as a card with title, description, time, folder tag and push button, plus a
 * corner ribbon when it is pinned. The constructor builds the card from a WordItem; afterwards
 * resizeEvent decides whether the tag has room and showEvent fades the card in once. All body text
 * is drawn by ElidedText, where measuring and painting both go through linesFor, so the height a
 * layout reserves matches the lines drawn. A click on the button passes the script's id and the
 * folder position to the callback.
 */
#include "features/phrases_page/pickers/widget_word_item.h"

#include "main/app_theme.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 12;
constexpr int kTagMaxWidth = 70;
constexpr int kBottomGap = 6;
const QColor kCard(0xF7, 0xF8, 0xFA);
const QColor kBorder(0xEC, 0xEE, 0xF1);
const QColor kTitle(0x1F, 0x29, 0x37);
const QColor kGrey(0x8C, 0x8C, 0x8C);

// Works on a copy of the font and applies the app's text scale: 15 px at a scale of 1.2 becomes
// 18.
QFont sized(QFont font, int pixels, bool bold = false) {
    font.setPixelSize(qRound(pixels * AppTheme::textScale()));
    font.setBold(bold);
    return font;
}

// As wide as its text when there is room, narrower when there is not.
QSizePolicy shrinkable(QSizePolicy policy) {
    // Preferred lets a layout go below the size hint, down to the minimum, which is 0 wide for
    // ElidedText. The rest of the policy is kept, including the height-for-width flag.
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    return policy;
}

// Sets the palette's WindowText colour, the one ElidedText::paintEvent draws with.
void setInk(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
} // namespace

WidgetTopRibbon::WidgetTopRibbon(int size, QWidget *parent)
    : QWidget(parent) {
    setFixedSize(size, size);
    // Clicks on the ribbon go to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The triangle in the top left corner; for a 46 px square its points are (0, 0), (46, 0) and (0,
// 46).
QPainterPath _RibbonClipper::getClip(const QSizeF &size) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(size.width(), 0);
    path.lineTo(0, size.height());
    path.closeSubpath();
    return path;
}

void WidgetTopRibbon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card's rounded corner bounds the ribbon too.
    QPainterPath corner;
    // The rectangle is twice the ribbon's size, so its top left rounding is the one that falls
    // inside the widget and the other three corners lie beyond it.
    corner.addRoundedRect(QRectF(0, 0, width() * 2, height() * 2), WidgetWordItem::radius,
                          WidgetWordItem::radius);
    painter.setClipPath(_RibbonClipper::getClip(size()).intersected(corner));
    painter.fillRect(rect(), QColor::fromRgba(color));
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Turned by -45 degrees, a little towards the corner (alignment -0.32 of the square).
    const double centre = width() * (1 - 0.32) / 2;
    // For a 46 px ribbon the centre is 46 * 0.68 / 2 = 15.64 on both axes. The move comes before
    // the turn, so the text box, laid out around the origin, rotates about that point.
    painter.translate(centre, centre);
    painter.rotate(-45);
    painter.drawText(QRectF(-width() / 2.0, -8, width(), 16), Qt::AlignCenter,
                     QStringLiteral("置顶"));
}

ElidedText::ElidedText(const QString &text, int lines, QWidget *parent)
    : QWidget(parent)
    , text_(text)
    , lines_(lines) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth, and a description on two lines would
    // get the height of one.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Splits the text into at most lines_ lines for a width; a width of 0 or less, or an empty text,
// gives none. The last allowed line takes all the remaining text and is elided. If 50 characters
// with two lines allowed break after 20, the first line holds those 20 and the second gets the
// other 30, cut with an ellipsis if they do not fit.
QStringList ElidedText::linesFor(int width) const {
    QStringList lines;
    if (width <= 0 || text_.isEmpty())
        return lines;
    QString flat = text_;
    // Line breaks in the text become spaces, so the width alone decides where lines end.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font());
    layout.beginLayout();
    for (int i = 0; i < lines_; ++i) {
        QTextLine line = layout.createLine();
        // The text is used up, so a short text yields fewer lines than allowed.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = i == lines_ - 1;
        const QString part = flat.mid(line.textStart(), last ? -1 : line.textLength());
        lines << (last ? fontMetrics().elidedText(part, Qt::ElideRight, width) : part);
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedText::shownLines() const {
    return linesFor(width());
}

int ElidedText::heightForWidth(int width) const {
    // An empty text still takes one line of height. With a line spacing of 18, two lines give 36
    // and none gives 18.
    return std::max<int>(1, linesFor(width).size()) * fontMetrics().lineSpacing();
}

QSize ElidedText::sizeHint() const {
    // As wide as the whole text on one line; a layout may shrink it down to nothing.
    QString flat = text_;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return {fontMetrics().horizontalAdvance(flat), fontMetrics().lineSpacing()};
}

QSize ElidedText::minimumSizeHint() const {
    // A minimum width of 0 lets a row squeeze the text as far as it must; the painted text is then
    // elided to fit.
    return {0, fontMetrics().lineSpacing()};
}

void ElidedText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    int y = 0;
    for (const QString &line : linesFor(width())) {
        painter.drawText(QRect(0, y, width(), fontMetrics().lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fontMetrics().lineSpacing();
    }
}

QString WidgetWordItem::shownTime(const WordItem &item) {
    // A script that was not updated shows its creation time. Cutting at 16 characters drops the
    // seconds from a text of the form yyyy-MM-dd HH:mm:ss; a shorter text stays whole.
    const QString time = item.updateTime.isEmpty() ? item.createTime : item.updateTime;
    return time.left(16);
}

WidgetWordItem::WidgetWordItem(const WordItem &item, int folderIndex,
                               std::function<void(qint64, int)> onPush, QWidget *parent)
    : QWidget(parent)
    , item_(item)
    , folderIndex_(folderIndex)
    , onPush_(std::move(onPush)) {
    auto *title = new ElidedText(item.title, 1, this);
    title->setObjectName(QStringLiteral("wordTitle"));
    title->setFont(sized(font(), 15, true));
    setInk(title, kTitle);
    auto *description = new ElidedText(item.description, 2, this);
    description->setObjectName(QStringLiteral("wordDescription"));
    description->setFont(sized(font(), 13));
    setInk(description, kGrey);

    // Time and folder tag give way before "推送" does: a narrow column cuts them with an
    // ellipsis and the button stays whole.
    auto *time = time_ = new ElidedText(shownTime(item), 1, this);
    time->setObjectName(QStringLiteral("wordTime"));
    time->setFont(sized(font(), 11));
    time->setSizePolicy(shrinkable(time->sizePolicy()));
    setInk(time, kGrey);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(kBottomGap);
    bottom->addWidget(time);
    if (!item.folderTitle.isEmpty()) {
        auto *tag = new ElidedText(item.folderTitle, 1, this);
        tag->setObjectName(QStringLiteral("wordFolderTag"));
        tag->setFont(sized(font(), 11));
        setInk(tag, QColor::fromRgba(AppTheme::seedColor));
        tag->setMaximumWidth(kTagMaxWidth);
        tag->setSizePolicy(shrinkable(tag->sizePolicy()));
        auto *frame = new QFrame(this);
        // Assigned just for a script with a folder title; resizeEvent skips its work when there is
        // no frame.
        tagFrame_ = frame;
        frame->setObjectName(QStringLiteral("wordFolderFrame"));
        frame->setStyleSheet(
            QStringLiteral("#wordFolderFrame { border: 1px solid #8CC9C9; border-radius: 4px; }"));
        frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *inner = new QHBoxLayout(frame);
        inner->setContentsMargins(5, 1, 5, 1);
        // Adding the tag to this layout makes the frame its parent, which is how resizeEvent finds
        // it through findChild.
        inner->addWidget(tag);
        bottom->addWidget(frame);
    }
    // Takes up the spare width, so the button stays at the right edge.
    bottom->addStretch();
    push_ = new QPushButton(QStringLiteral("推送"), this);
    push_->setObjectName(QStringLiteral("pushButton"));
    push_->setFocusPolicy(Qt::NoFocus);
    push_->setCursor(Qt::PointingHandCursor);
    push_->setFixedHeight(28);
    push_->setStyleSheet(QStringLiteral("QPushButton { padding: 0 14px; border-radius: 13px;"
                                        " font-size: %1px; }")
                             .arg(qRound(13 * AppTheme::textScale())));
    bottom->addWidget(push_);
    connect(push_, &QPushButton::clicked, this, [this] {
        // The id is optional: a script without one, or a card without a callback, ignores the
        // click.
        if (item_.id && onPush_)
            onPush_(*item_.id, folderIndex_);
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding + 4, kPadding, kPadding, kPadding);
    column->setSpacing(6);
    column->addWidget(title);
    column->addWidget(description);
    column->addLayout(bottom);

    // The ribbon belongs to no layout, so it is placed by hand, and it is raised to lie above the
    // title where they meet.
    if (item.isTop == 1) {
        ribbon_ = new WidgetTopRibbon(46, this);
        ribbon_->move(0, 0);
        ribbon_->raise();
    }
}

void WidgetWordItem::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kBorder, 1));
    painter.setBrush(kCard);
    // The half pixel inset keeps the 1 px border, which is drawn centred on the outline, inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void WidgetWordItem::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (!tagFrame_)
        return;
    // The tag goes away before the time is cut: a tag of an ellipsis alone says nothing.
    const QMargins margins = layout()->contentsMargins();
    // What is left for the tag beside the full time and the button. At a card width of 300, with
    // margins of 16 and 12, a button of 60, a time of 90 and three gaps of 6, that is 300 - 28 -
    // 60 - 90 - 18 = 104.
    const int room = width() - margins.left() - margins.right() - push_->sizeHint().width() -
                     time_->sizeHint().width() - 3 * kBottomGap;
    // The least useful tag: the frame's margins, the first character with an ellipsis, and 2 px to
    // spare. With 24 px of text that makes 10 + 24 + 2 = 36, so the card above shows its tag,
    // while one 230 wide has 34 left and hides it.
    const int tagLeast = tagFrame_->layout()->contentsMargins().left() +
                         tagFrame_->layout()->contentsMargins().right() +
                         tagFrame_->findChild<ElidedText *>()->fontMetrics().horizontalAdvance(
                             item_.folderTitle.left(1) + QChar(0x2026)) +
                         2;
    tagFrame_->setVisible(room >= tagLeast);
}

void WidgetWordItem::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Later show events, for instance when the page holding the card is hidden and shown again, do
    // not repeat the fade.
    if (fadedIn_)
        return;
    fadedIn_ = true;
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(fadeMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Once shown the card paints without the effect again.
    connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    // The animation deletes itself when it stops, and the effect is deleted by the widget when it
    // is replaced with null, so neither outlasts the fade.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
