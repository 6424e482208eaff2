#include "features/setting_page/setting_chips.h"

#include "main/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kChipGap = 8;
constexpr int kBoxGap = 10;
const QColor kBoxBackground(0x33, 0x33, 0x33);
} // namespace

const QColor ColorChip::markColor(0xFF, 0x98, 0x00);

ColorChip::ColorChip(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , color_(color) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
}

void ColorChip::setSelected(bool selected) {
    selected_ = selected;
    update();
}

QString ColorChip::mark() const {
    return selected_ ? QStringLiteral("✌️") : QString();
}

void ColorChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A faint edge keeps the black chip visible on the black panel.
    painter.setPen(QPen(QColor(255, 255, 255, 70), 1));
    painter.setBrush(color_);
    // The half pixel inset puts the 1 px edge on whole pixels: on a 30 px chip the outline runs
    // from 0.5 to 29.5 and is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (!selected_)
        return;
    QFont font = painter.font();
    font.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(markColor);
    painter.drawText(rect(), Qt::AlignCenter, mark());
}

void ColorChip::mouseReleaseEvent(QMouseEvent *event) {
    // Qt sends the release to the widget that got the press, even outside it, so the rect test
    // drops a press that was dragged off the chip.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

ColorChipRow::ColorChipRow(const QList<QColor> &palette, QWidget *parent)
    : DragScrollRow(parent) {
    QList<QWidget *> pieces;
    for (int i = 0; i < palette.size(); ++i) {
        auto *chip = new ColorChip(palette[i]);
        chip->setObjectName(QStringLiteral("colorChip_%1").arg(i));
        connect(chip, &ColorChip::tapped, this, [this, i] {
            if (i != selected_)
                emit chosen(i);
        });
        chips_ << chip;
        pieces << chip;
    }
    setPieces(pieces, kChipGap);
}

// An index with no chip, such as -1, leaves every chip unmarked, and a tap on any of them is then
// reported.
void ColorChipRow::setSelected(int index) {
    selected_ = index;
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setSelected(i == index);
}

// value() yields nullptr for an index out of range.
ColorChip *ColorChipRow::chip(int index) const {
    return chips_.value(index);
}

FontChoiceBox::FontChoiceBox(const PrompterFontChoice &choice, QWidget *parent)
    : QWidget(parent)
    , name_(choice.name)
    , key_(choice.key) {
    setFixedSize(boxWidth, boxHeight);
    setCursor(Qt::PointingHandCursor);
    // The widget's own font carries the face, so paintEvent() sets none: a QPainter starts with
    // the font of the widget it paints on.
    QFont face = font();
    face.setFamilies(PrompterFonts::families(key_));
    face.setPixelSize(qRound(14 * AppTheme::textScale()));
    setFont(face);
}

void FontChoiceBox::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void FontChoiceBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(selected_ ? QPen(Qt::white, 2) : Qt::NoPen);
    painter.setBrush(kBoxBackground);
    // A pen of 2 is drawn half to each side of the path, so the inset of 1 keeps the white border
    // inside the box.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, name_);
}

void FontChoiceBox::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

FontChoiceRow::FontChoiceRow(QWidget *parent)
    : DragScrollRow(parent) {
    QList<QWidget *> pieces;
    for (const PrompterFontChoice &choice : PrompterFonts::choices()) {
        auto *box = new FontChoiceBox(choice);
        box->setObjectName(QStringLiteral("fontChoice_") + choice.key);
        // Like the segments, a tap on the chosen font chooses it again.
        connect(box, &FontChoiceBox::tapped, this, [this, box] { emit chosen(box->key()); });
        boxes_ << box;
        pieces << box;
    }
    setPieces(pieces, kBoxGap);
}

// A key that matches no box clears the selection.
void FontChoiceRow::setSelectedKey(const QString &key) {
    for (FontChoiceBox *box : std::as_const(boxes_))
        box->setSelected(box->key() == key);
}

FontChoiceBox *FontChoiceRow::box(int index) const {
    return boxes_.value(index);
}
