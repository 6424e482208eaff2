/*
 * Paints and drives the small widgets of the settings dialog by hand with QPainter. The two button
 * types leave their on/off state to QAbstractButton and only draw it, whereas the gender control,
 * the level meter and the menu entry keep their own state and ask for a repaint when it is set.
 * User input leaves through signals: the gender control reports a tap without selecting anything
 * itself, so its owner has to answer with setValue(). Pixel sizes for fonts go through
 * ShellStyle::px, while the geometry uses plain numbers that depend on one another.
 */
#include "features/shell/shell_setting_pieces.h"

#include "features/shell/shell_icons.h"
#include "features/shell/shell_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
const QColor kPink(0xF0, 0x6A, 0x9B);
const QColor kBlue(0x3B, 0x82, 0xF6);
constexpr int kBarWidth = 5;
constexpr int kBarSpace = 2;
constexpr int kMeterPadding = 8;

// The help icon; hovering it shows the help text.
class HelpIcon : public QWidget {
public:
    HelpIcon(const QString &help, QWidget *parent)
        : QWidget(parent) {
        setFixedSize(16, 16);
        setToolTip(help);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        paintShellIcon(painter, ShellIcon::help, rect(), ShellStyle::grey());
    }
};
} // namespace

// A checkable QAbstractButton flips its state on a click and repaints by itself, so no mouse
// handling is needed here. The sizeHint() call runs inside the constructor and therefore uses this
// class's size, not that of a subclass.
ShellToggleSwitch::ShellToggleSwitch(QWidget *parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ShellToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? ShellStyle::accent() : QColor(0xC8, 0xCC, 0xD2));
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    painter.setBrush(Qt::white);
    // The knob keeps 3 px of track on all sides: at 44 x 24 it is 18 px wide and stands at x = 3
    // when off and at 44 - 18 - 3 = 23 when on.
    const qreal knob = height() - 6;
    const qreal x = isChecked() ? width() - knob - 3 : 3;
    painter.drawEllipse(QRectF(x, 3, knob, knob));
}

ShellCheckBox::ShellCheckBox(QWidget *parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ShellCheckBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2 px outline is centred on the edge of the box, so the inset of 1 px keeps its outer
    // half inside the widget instead of being clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!isChecked()) {
        painter.setPen(QPen(QColor(0x9A, 0xA0, 0xA6), 2));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, 4, 4);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ShellStyle::accent());
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick's points are absolute and fit the 20 x 20 size only; a change of sizeHint() needs
    // new points.
    painter.drawPolyline(QPolygonF({QPointF(5.5, 10.5), QPointF(8.8, 13.8), QPointF(14.5, 7)}));
}

GenderSegmentedControl::GenderSegmentedControl(QWidget *parent)
    : QWidget(parent)
    , slide_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("shellGender"));
    setFixedSize(pillWidth, 38);
    // Without tracking, move events arrive only while a button is held, and the hover tint would
    // not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    slide_->setDuration(animationMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &at) {
        chip_ = at.toDouble();
        update();
    });
}

void GenderSegmentedControl::setValue(int value) {
    if (value == value_)
        return;
    value_ = value;
    // A running animation ignores start(), so it is stopped first. The new slide begins where the
    // chip stands now: a change back to 0 while chip_ is 0.4 runs from 0.4 to 0 instead of jumping
    // to 1 first.
    slide_->stop();
    slide_->setStartValue(chip_);
    slide_->setEndValue(double(value == 1 ? 1 : 0));
    slide_->start();
}

int GenderSegmentedControl::segmentAt(const QPoint &position) const {
    if (!rect().contains(position))
        return -1;
    return position.x() < pillWidth / 2 ? 0 : 1;
}

void GenderSegmentedControl::mouseMoveEvent(QMouseEvent *event) {
    const int now = segmentAt(event->position().toPoint());
    if (now != hovered_) {
        hovered_ = now;
        update();
    }
}

void GenderSegmentedControl::leaveEvent(QEvent *) {
    hovered_ = -1;
    update();
}

// The place of the release decides, so dragging off the control before letting go reports nothing.
// value_ stays as it is until the owner calls setValue(), which lets a refused change leave the
// chip where it was. A tap on the segment already selected is reported too.
void GenderSegmentedControl::mouseReleaseEvent(QMouseEvent *event) {
    const int segment = segmentAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && segment >= 0)
        Q_EMIT valueReported(segment);
}

void GenderSegmentedControl::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEE, 0xF0, 0xF3));
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    const qreal half = pillWidth / 2.0;
    // With the 196 x 38 pill, half is 98 and the segments are 94 x 32 at x = 3 and x = 99, which
    // leaves 3 px of track at either end and 2 px between them.
    const QRectF segments[] = {QRectF(3, 3, half - 4, height() - 6),
                               QRectF(half + 1, 3, half - 4, height() - 6)};
    if (hovered_ >= 0 && hovered_ != value_) {
        painter.setBrush(QColor(255, 255, 255, 140));
        painter.drawRoundedRect(segments[hovered_], segments[0].height() / 2,
                                segments[0].height() / 2);
    }
    // The factor half - 2 is the distance between the two segments, 96 px, so chip_ = 1 puts the
    // chip at 3 + 96 = 99, exactly on the second one. Changing the segment margins means changing
    // this factor too.
    const QRectF chip = segments[0].translated(chip_ * (half - 2), 0);
    painter.setBrush(QColor(0, 0, 0, 18));
    painter.drawRoundedRect(chip.translated(0, 1.5), chip.height() / 2, chip.height() / 2);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    const struct {
        QString label;
        ShellIcon icon;
        QColor color;
    } items[] = {{QStringLiteral("女主播"), ShellIcon::woman, kPink},
                 {QStringLiteral("男主播"), ShellIcon::man, kBlue}};
    QFont label = font();
    label.setPixelSize(ShellStyle::px(14));
    for (int i = 0; i < 2; ++i) {
        // Labels follow value_ and switch at once, while the chip follows chip_ and arrives later.
        // The weight is set before measuring because the heavier face has a different width, and
        // the centring depends on it.
        const bool selected = value_ == i;
        label.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(label);
        const QFontMetrics metrics(label);
        const qreal contentWidth = 16 + 4 + metrics.horizontalAdvance(items[i].label);
        // Icon, 4 px gap and text are centred as one block. A 42 px wide text makes 62 px, so in
        // the first segment, centred at 50, the icon starts at 19 and the text at 39.
        const qreal left = segments[i].center().x() - contentWidth / 2;
        paintShellIcon(painter, items[i].icon, QRectF(left, segments[i].center().y() - 8, 16, 16),
                       selected ? items[i].color : ShellStyle::grey());
        painter.setPen(selected ? ShellStyle::nearBlack() : ShellStyle::grey());
        painter.drawText(QRectF(left + 20, segments[i].top(), contentWidth, segments[i].height()),
                         Qt::AlignVCenter | Qt::AlignLeft, items[i].label);
    }
}

MicLevelBars::MicLevelBars(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shellMicLevelBars"));
    setFixedHeight(boxHeight);
}

void MicLevelBars::setLevels(const QList<double> &levels) {
    levels_ = levels;
    // update() only schedules a paint, so several calls before the next one are drawn once, with
    // the latest levels.
    update();
}

double MicLevelBars::barHeight(double level) {
    const double inner = boxHeight - 2 * kMeterPadding - 2; // less padding and border
    return std::min(6 + 98 * std::clamp(level, 0.0, 1.0), inner);
}

void MicLevelBars::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xE3, 0xE6, 0xEA));
    painter.setBrush(QColor(0xF7, 0xF8, 0xFA));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor bar = ShellStyle::accent();
    bar.setAlphaF(0.78);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    // Each bar has its space on both sides, so it takes 5 + 2 * 2 = 9 px. 28 bars take 252 px, and
    // in a 300 px wide box the first one starts at 24 + 2 = 26.
    const qreal step = kBarWidth + 2 * kBarSpace;
    qreal x = (width() - step * levels_.size()) / 2.0 + kBarSpace;
    const qreal bottom = height() - kMeterPadding - 1;
    for (double level : levels_) {
        const qreal h = barHeight(level);
        painter.drawRoundedRect(QRectF(x, bottom - h, kBarWidth, h), 2, 2);
        x += step;
    }
    // A directly connected slot runs inside this paint event with the painter still active, so it
    // must not force another repaint of this widget.
    Q_EMIT painted();
}

MicPickerButton::MicPickerButton(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("shellMicPicker"));
    setToolTip(QStringLiteral("选择麦克风"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void MicPickerButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xD9, 0xDD, 0xE3));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xF3, 0xF4, 0xF6));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QColor ink = isEnabled() ? ShellStyle::darkGrey() : ShellStyle::grey();
    paintShellIcon(painter, ShellIcon::microphone, QRectF(10, (height() - 18) / 2.0, 18, 18), ink);
    paintShellIcon(painter, ShellIcon::chevronDown,
                   QRectF(width() - 28, (height() - 18) / 2.0, 18, 18), ink);
    painter.setPen(ink);
    QFont label = font();
    label.setPixelSize(ShellStyle::px(14));
    painter.setFont(label);
    // The text runs between the two icons: the microphone ends at 28 and the text starts at 34; at
    // a width of 280 it gets 214 px and ends at 248, before the arrow at 252. Longer labels are
    // elided.
    const QRect textBox(34, 0, width() - 34 - 32, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(label).elidedText(text(), Qt::ElideRight, textBox.width()));
}

// The row is returned without a parent, so the caller has to place it in a layout or own it.
// Adding `control` to the row's layout makes the row its parent, and the stretch before it pushes
// it to the right end.
QWidget *makeSettingRow(const QString &title, const QString &help, QWidget *control) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(6);
    auto *caption = new QLabel(title, row);
    QFont font = caption->font();
    font.setPixelSize(ShellStyle::px(15));
    caption->setFont(font);
    caption->setStyleSheet(QStringLiteral("color: #1D1B20;"));
    layout->addWidget(caption);
    layout->addWidget(new HelpIcon(help, row));
    layout->addStretch(1);
    layout->addWidget(control);
    return row;
}

MicMenuEntry::MicMenuEntry(const QString &label, QWidget *parent)
    : QWidget(parent) {
    // Makes Qt repaint the entry when the pointer enters or leaves; the paint code reads
    // underMouse(), and the tint would otherwise go stale.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    QFont entryFont = font();
    entryFont.setPixelSize(ShellStyle::px(14));
    setFont(entryFont);
    // The lines are broken once, with the same font and inner width (280 - 24 = 256 px) that
    // paintEvent uses, so what was measured is what fits.
    lines_ = wrapLabel(label, entryFont, entryWidth - 2 * padding);
}

QStringList MicMenuEntry::wrapLabel(const QString &label, const QFont &font, int width) {
    QString text = label;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read or the next line is created,
        // since this is what decides where the line breaks.
        line.setLineWidth(width);
        // The last permitted line takes everything from its start to the end of the label, not
        // just what fits, so that elidedText sees the overflow and adds the ellipsis. A remainder
        // that does fit comes back unchanged.
        if (lines.size() == maxLines - 1) {
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()).trimmed(),
                                                       Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // At least one entry is guaranteed, so the height in sizeHint() never shrinks to the bare
    // padding.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

void MicMenuEntry::setHighlighted(bool on) {
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    update();
}

QSize MicMenuEntry::sizeHint() const {
    // Two lines with a line spacing of 20 px give 40 + 16 = 56 px. Painting centres the block
    // vertically, so at this height the text starts 8 px from the top.
    return QSize(entryWidth, int(lines_.size()) * fontMetrics().lineSpacing() + 2 * 8);
}

void MicMenuEntry::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (highlighted_ || underMouse())
        painter.fillRect(rect(), QColor(0, 0, 0, 14));
    painter.setPen(QColor(0x1D, 0x1B, 0x20));
    const int lineSpacing = fontMetrics().lineSpacing();
    int y = (height() - int(lines_.size()) * lineSpacing) / 2;
    for (const QString &line : lines_) {
        painter.drawText(QRect(padding, y, width() - 2 * padding, lineSpacing),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line);
        y += lineSpacing;
    }
}

// Letting go outside the entry cancels the choice.
void MicMenuEntry::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT chosen();
}
