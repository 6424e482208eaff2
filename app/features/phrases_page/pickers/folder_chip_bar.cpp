/*
 * Shows the folders as a row of chips on a grey track and keeps the chosen one in view. The owner
 * passes the folders, a revision and the chosen position to setFolders, which either rebuilds the
 * chips or just hands the choice to those already there. A tap goes the other way: the bar reports
 * the position through onSelected and leaves the look alone until setFolders is called with the
 * new choice. Each chip derives its fill, shadow, weight and text colour from one animated number,
 * shown_. Scrolling to the choice is posted to the event loop, because it reads positions that
 * layout settles first.
 */
#include "features/phrases_page/pickers/folder_chip_bar.h"

#include "main/app_theme.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace {
constexpr int kPaddingX = 14;
constexpr int kBarPadding = 4;
const QColor kSeed = QColor::fromRgba(AppTheme::seedColor);
const QColor kGrey(0x6B, 0x72, 0x80);
const QColor kTrack(0xF1, 0xF3, 0xF5);

// Blends channel by channel, alpha included: t = 0 gives a and t = 1 gives b. From white with
// alpha 0 to opaque white, t = 0.5 gives white at half opacity.
QColor mix(const QColor &a, const QColor &b, double t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

// shown_ starts at its final value, so a chip created as chosen appears chosen at once and nothing
// fades in.
FolderChip::FolderChip(const QString &label, bool selected, QWidget *parent)
    : QWidget(parent)
    , label_(label)
    , selected_(selected)
    , shown_(selected ? 1 : 0)
    , animation_(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QFont chipFont = font();
    chipFont.setPixelSize(qRound(13 * AppTheme::textScale()));
    setFont(chipFont);
    setFixedHeight(chipHeight);
    animation_->setDuration(animationMs);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        shown_ = value.toDouble();
        update();
    });
}

// Measured in bold whatever the state, since the bar fixes the chip's width from this once.
// Measured plain, the label would outgrow its chip when chosen.
QSize FolderChip::sizeHint() const {
    QFont bold = font();
    bold.setBold(true);
    return {QFontMetrics(bold).size(Qt::TextSingleLine, label_).width() + 2 * kPaddingX,
            chipHeight};
}

// The early return matters because setFolders calls this for each chip every time, and an
// unchanged chip must not restart its animation. A change halfway starts from the value on screen:
// a chip at 0.4 that loses the choice runs from 0.4 to 0 without a jump.
void FolderChip::setSelected(bool selected) {
    if (selected == selected_)
        return;
    selected_ = selected;
    animation_->stop();
    animation_->setStartValue(shown_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
}

void FolderChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
    const double radius = box.height() / 2;
    if (shown_ > 0) {
        // A soft shadow under the chosen chip.
        for (int i = 3; i >= 1; --i) {
            painter.setPen(Qt::NoPen);
            // The widest outline is painted first and is the faintest: with shown_ at 1 the alphas
            // are 3, 5 and 10, which add up towards the chip.
            painter.setBrush(QColor(0, 0, 0, int(10 * shown_ / i)));
            painter.drawRoundedRect(box.adjusted(-i * 0.5, 0, i * 0.5, i), radius, radius);
        }
    }
    QColor fill = mix(QColor(255, 255, 255, 0), QColor(Qt::white), shown_);
    // Hovering raises the plain end of the blend from alpha 0 to 110. The effect shrinks as shown_
    // grows, so a fully chosen chip looks the same with or without the pointer.
    if (hovered_ && shown_ < 1)
        fill = mix(QColor(255, 255, 255, 110), fill, shown_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    QFont text = font();
    // Weight cannot be blended like the colours, so it flips halfway through the animation.
    text.setBold(shown_ >= 0.5);
    painter.setFont(text);
    painter.setPen(mix(kGrey, kSeed, shown_));
    // From the left padding on one line: the chip is as wide as the bold label, so a centred
    // plain label of a long title began thousands of pixels in, and a title with line breaks
    // was centred as a block taller than the chip, both out of sight.
    painter.drawText(box.adjusted(kPaddingX - 1, 0, 1 - kPaddingX, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label_);
}

void FolderChip::mouseReleaseEvent(QMouseEvent *event) {
    // A press that is dragged off the chip and released elsewhere is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void FolderChip::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void FolderChip::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

FolderChipBar::FolderChipBar(QWidget *parent)
    : QWidget(parent)
    , row_(new DragScrollRow(this))
    , scroll_(new QVariantAnimation(this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
    layout->addWidget(row_);
    scroll_->setDuration(scrollMs);
    scroll_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        row_->horizontalScrollBar()->setValue(value.toInt());
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FolderChipBar::setFolders(const QList<ModelFolder> &folders, int revision, int selectedIndex) {
    const bool rebuilt = revision != revision_ || chips_.size() != folders.size();
    if (rebuilt) {
        // Revision and choice are stored before _syncKeys, which reads selectedIndex_ to create
        // the chips in their final state. This also makes moved false below, which is why rebuilt
        // has to trigger the scroll by itself.
        revision_ = revision;
        selectedIndex_ = selectedIndex;
        _syncKeys(folders);
    }
    const bool moved = selectedIndex != selectedIndex_;
    selectedIndex_ = selectedIndex;
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setSelected(i == selectedIndex);
    // After the frame in which the row was laid out anew.
    if (rebuilt || moved)
        QTimer::singleShot(0, this, &FolderChipBar::_ensureSelectedVisible);
}

void FolderChipBar::_syncKeys(const QList<ModelFolder> &folders) {
    chips_.clear();
    QList<QWidget *> pieces;
    for (int i = 0; i < folders.size(); ++i) {
        auto *chip = new FolderChip(folders[i].title, i == selectedIndex_);
        chip->setObjectName(QStringLiteral("folderChip_%1").arg(i));
        chip->setFixedWidth(chip->sizeHint().width());
        // The position is captured by value and holds for this set of chips; a new folder order
        // needs a new revision so that the chips are built again.
        connect(chip, &FolderChip::tapped, this, [this, i] { emit onSelected(i); });
        chips_ << chip;
        pieces << chip;
    }
    row_->setPieces(pieces, chipGap);
    setFixedHeight(FolderChip::chipHeight + 2 * kBarPadding);
}

void FolderChipBar::_ensureSelectedVisible() {
    if (selectedIndex_ < 0 || selectedIndex_ >= chips_.size())
        return;
    FolderChip *chip = chips_[selectedIndex_];
    QScrollBar *bar = row_->horizontalScrollBar();
    const int visible = row_->viewport()->width();
    // Puts the chip's centre at 40 % of the visible width, within the scroll range. With 500 px
    // visible, a chip at x = 600 that is 80 wide has its centre at 640, so the target is 640 - 200
    // = 440. A chip near the start gives a negative number and is clamped to 0.
    const int target =
        std::clamp(chip->x() + chip->width() / 2 - int(visible * 0.4), 0, bar->maximum());
    if (target == bar->value())
        return;
    // A scroll still under way is dropped and the new one starts from where the bar is now.
    scroll_->stop();
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(target);
    scroll_->start();
}

void FolderChipBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Posted for the same reason as in setFolders: the row inside gets its new width after this
    // event.
    QTimer::singleShot(0, this, &FolderChipBar::_ensureSelectedVisible);
}

void FolderChipBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTrack);
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}
