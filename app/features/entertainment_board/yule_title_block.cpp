/*
 * Draws the header's title as a flat button and lets the voice search decide what a press does.
 * refresh() copies the search's current form into form_; the painting, the size hints, the chip
 * and the click handler work from that copy, so what is drawn and what a press does agree. It runs
 * at construction, at a new title and at both signals of the search. The search is held weakly:
 * once it is gone, the last form stays on show and presses do nothing.
 */
#include "features/entertainment_board/yule_title_block.h"

#include "core/utils/plain_text.h"
#include "features/entertainment_board/voice_icons.h"

#include <QPainter>

namespace {
constexpr int kHeight = 32;
constexpr int kIconSize = 16;
constexpr int kGap = 8;
constexpr int kChipPadding = 10;
constexpr int kChipIcon = 12;
const QColor kSeed(0xFF249393);
} // namespace

YuleTitleBlock::YuleTitleBlock(EntertainmentVoiceSearch *search, QWidget *parent)
    : QAbstractButton(parent)
    , search_(search) {
    // A press leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &YuleTitleBlock::onClicked);
    connect(search, &EntertainmentVoiceSearch::changed, this, &YuleTitleBlock::refresh);
    connect(search, &EntertainmentVoiceSearch::voiceTextChanged, this, &YuleTitleBlock::refresh);
    refresh();
}

void YuleTitleBlock::setTitle(const QString &title) {
    PlainText::setButtonText(this, title);
    setAccessibleName(title);
    refresh();
}

// The chip comes and goes with the form and the title changes the wanted width, so the layout is
// told as well as the painter; with update() alone the block would keep its old width.
void YuleTitleBlock::refresh() {
    if (!search_)
        return;
    form_ = search_->titleForm();
    setToolTip(search_->titleTooltip());
    setCursor(form_ == EntertainmentVoiceSearch::TitleForm::label ? Qt::ArrowCursor
                                                                  : Qt::PointingHandCursor);
    updateGeometry();
    update();
}

// The button emits clicked in the label form too; that case is left empty on purpose of the form,
// not blocked earlier.
void YuleTitleBlock::onClicked() {
    if (!search_)
        return;
    switch (form_) {
    case EntertainmentVoiceSearch::TitleForm::voiceReply:
        search_->_handleChatByTypeSearch();
        break;
    case EntertainmentVoiceSearch::TitleForm::aiNext:
        search_->_aiSearchCoze();
        break;
    case EntertainmentVoiceSearch::TitleForm::label:
        break;
    }
}

QString YuleTitleBlock::chipText() const {
    switch (form_) {
    case EntertainmentVoiceSearch::TitleForm::voiceReply:
        return QStringLiteral("重新生成");
    case EntertainmentVoiceSearch::TitleForm::aiNext:
        return QStringLiteral("AI 联想 下一个");
    case EntertainmentVoiceSearch::TitleForm::label:
        break;
    }
    return QString();
}

QFont YuleTitleBlock::titleFont() const {
    QFont font = this->font();
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

QFont YuleTitleBlock::chipFont() const {
    QFont font = this->font();
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

// Zero means "no chip", and callers test it as a flag. A chip text 60 pixels wide gives 10 * 2 +
// 12 + 4 + 60 = 96.
int YuleTitleBlock::chipWidth() const {
    const QString chip = chipText();
    if (chip.isEmpty())
        return 0;
    return kChipPadding * 2 + kChipIcon + 4 + QFontMetrics(chipFont()).horizontalAdvance(chip);
}

// The last 12 are the 6-pixel margins at both ends. A title of 100 pixels with a chip of 96 asks
// for 16 + 8 + 100 + 8 + 96 + 12 = 240.
QSize YuleTitleBlock::sizeHint() const {
    const int title = QFontMetrics(titleFont()).horizontalAdvance(text());
    const int chip = chipWidth();
    return {kIconSize + kGap + title + (chip ? kGap + chip : 0) + 12, kHeight};
}

// Reserves 40 pixels for the title but the whole chip, so a narrow header cuts the title first.
// With a chip of 96 this is 180.
QSize YuleTitleBlock::minimumSizeHint() const {
    const int chip = chipWidth();
    return {kIconSize + kGap + 40 + (chip ? kGap + chip : 0) + 12, kHeight};
}

void YuleTitleBlock::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool acts = form_ != EntertainmentVoiceSearch::TitleForm::label;
    if (acts && (hovered_ || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, isDown() ? 40 : 24));
        painter.drawRoundedRect(rect(), 8, 8);
    }
    const VoiceIcon icon =
        form_ == EntertainmentVoiceSearch::TitleForm::voiceReply ? VoiceIcon::sparkle
        : form_ == EntertainmentVoiceSearch::TitleForm::aiNext   ? VoiceIcon::topic
                                                                 : VoiceIcon::label;
    const QRectF iconBox(6, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintVoiceIcon(painter, iconBox, icon, Qt::white);

    const int chip = chipWidth();
    // The icon ends at 6 + 16 = 22, so the title starts at 30. In a block 240 wide with a chip of
    // 96 it ends at 240 - 6 - 104 = 130, which is the 100 pixels sizeHint() counted.
    const int titleLeft = int(iconBox.right()) + kGap;
    const int titleRight = width() - 6 - (chip ? chip + kGap : 0);
    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    // Below the minimum width the right edge can fall left of the title's start; the clamp then
    // gives an empty span instead of a negative one.
    const QString title = QFontMetrics(titleFont())
                              .elidedText(text(), Qt::ElideRight, qMax(0, titleRight - titleLeft));
    painter.drawText(QRect(titleLeft, 0, qMax(0, titleRight - titleLeft), height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
    if (!chip)
        return;
    const QRectF chipBox(width() - 6 - chip, (height() - 24) / 2.0, chip, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSeed);
    painter.drawRoundedRect(chipBox, 12, 12);
    const VoiceIcon chipIcon = form_ == EntertainmentVoiceSearch::TitleForm::voiceReply
                                   ? VoiceIcon::refresh
                                   : VoiceIcon::sparkle;
    paintVoiceIcon(painter,
                   QRectF(chipBox.left() + kChipPadding, chipBox.center().y() - kChipIcon / 2.0,
                          kChipIcon, kChipIcon),
                   chipIcon, Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(chipFont());
    // The text's left offset, 10 + 12 + 4, repeats the sum in chipWidth(); change both together or
    // the text no longer fits its chip.
    painter.drawText(chipBox.adjusted(kChipPadding + kChipIcon + 4, 0, -kChipPadding, 0),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, chipText());
}

void YuleTitleBlock::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void YuleTitleBlock::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
