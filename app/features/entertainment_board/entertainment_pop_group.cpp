/*
 * Shows a framed row of clickable segments, each with an icon, a label and an optional count
 * badge. The group compares a new segment list with the buttons in its layout: if they look alike
 * it only swaps the actions, otherwise it replaces the whole row. The layout is the sole record of
 * the current buttons, so anything taken out of it no longer counts as shown. A segment's width is
 * computed separately from its painting, and both must use the same fonts and gaps.
 */
#include "features/entertainment_board/entertainment_pop_group.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kHeight = 36;
constexpr int kIcon = 16;
constexpr int kBadgeMinWidth = 22;
constexpr int kBadgeHeight = 16;
constexpr QRgb kBadgeColor = 0xFFFF5A5F;

// Three overlapping circles on a rectangle that levels the base 13 px below the top of the box.
void paintCloud(QPainter &painter, const QRectF &box) {
    QPainterPath cloud;
    cloud.addEllipse(QRectF(box.left() + 1, box.top() + 6, 7, 7));
    cloud.addEllipse(QRectF(box.left() + 4, box.top() + 2.5, 8, 8));
    cloud.addEllipse(QRectF(box.left() + 8, box.top() + 5.5, 7, 7));
    cloud.addRect(QRectF(box.left() + 4.5, box.top() + 8, 7, 5));
    // Merging the outlines matters: under the path's default odd-even fill the overlaps would
    // otherwise come out as holes.
    painter.drawPath(cloud.simplified());
}

// Head and shoulders are separate shapes that do not touch: the head ends 7.5 px down and the
// curve peaks at about 10.1 px, so dimmed ink is not laid on twice.
void paintPerson(QPainter &painter, const QRectF &box) {
    painter.drawEllipse(QRectF(box.left() + 5, box.top() + 1.5, 6, 6));
    QPainterPath body;
    body.moveTo(box.left() + 2, box.bottom() - 1);
    body.cubicTo(box.left() + 2, box.top() + 8.5, box.right() - 2, box.top() + 8.5, box.right() - 2,
                 box.bottom() - 1);
    body.closeSubpath();
    painter.drawPath(body);
}
} // namespace

EntertainmentPopSegmentButton::EntertainmentPopSegmentButton(const YuleRandSegment &segment,
                                                             QWidget *parent)
    : QAbstractButton(parent)
    , segment_(segment) {
    setObjectName(QStringLiteral("yulePopSegment"));
    setFocusPolicy(Qt::NoFocus);
    setText(segment.label);
    setToolTip(segment.toolTip());
    setEnabled(segment.enabled());
    setCursor(segment.enabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (segment.enabled() && segment.action)
        connect(this, &QAbstractButton::clicked, this, [this] {
            // The action may rebuild the group, which deletes this button.
            const std::function<void()> action = segment_.action;
            // Running a local copy also matters when the group is not rebuilt: the action may lead
            // to setAction on this very button, which would overwrite the function while it runs.
            action();
        });
}

// Needs no reconnecting, because the click handler reads segment_.action at the moment of the
// click. The other fields of the held segment stay as they are.
void EntertainmentPopSegmentButton::setAction(std::function<void()> action) {
    segment_.action = std::move(action);
}

QFont EntertainmentPopSegmentButton::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont EntertainmentPopSegmentButton::badgeFont() const {
    QFont font = this->font();
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// Zero means no badge, and sizeHint then drops the gap before it too. Otherwise the text gets 5 px
// on each side, but at least 22 px in total: a text of 8 px gives 22, one of 20 px gives 30.
qreal EntertainmentPopSegmentButton::badgeWidth() const {
    const std::optional<QString> badge = segment_.badge();
    if (!badge)
        return 0;
    return std::max<qreal>(kBadgeMinWidth,
                           QFontMetricsF(badgeFont()).horizontalAdvance(*badge) + 10);
}

// With a 40 px label and a 22 px badge this is 10 + 16 + 5 + 40 + 6 + 22 + 10 = 109; without the
// badge it is 81. A changed gap in paintEvent has to be changed here as well.
QSize EntertainmentPopSegmentButton::sizeHint() const {
    const qreal label = QFontMetricsF(labelFont()).horizontalAdvance(segment_.label);
    const qreal badge = badgeWidth();
    return QSize(int(std::ceil(10 + kIcon + 5 + label + (badge > 0 ? 6 + badge : 0) + 10)),
                 kHeight);
}

void EntertainmentPopSegmentButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = segment_.enabled();
    if (enabled && (underMouse() || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, isDown() ? 40 : 24));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 3, -2, -3), 6, 6);
    }
    const QColor ink = enabled ? QColor(Qt::white) : QColor(255, 255, 255, 90);
    const QRectF icon(10, (height() - kIcon) / 2.0, kIcon, kIcon);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    if (segment_.kind == YuleRandSegment::Kind::system)
        paintCloud(painter, icon);
    else
        paintPerson(painter, icon);
    painter.setFont(labelFont());
    painter.setPen(ink);
    const qreal labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(segment_.label);
    // The extra pixel gives the text room for rounding. It also moves the badge, so in the 109 px
    // example the chip ends at 100 and 9 px remain on the right.
    const QRectF labelBox(icon.right() + 5, 0, labelWidth + 1, height());
    painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft, segment_.label);
    if (const std::optional<QString> badge = segment_.badge()) {
        const QRectF chip(labelBox.right() + 6, (height() - kBadgeHeight) / 2.0, badgeWidth(),
                          kBadgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kBadgeColor));
        // A radius of half the height gives the chip fully round ends.
        painter.drawRoundedRect(chip, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
        painter.setFont(badgeFont());
        painter.setPen(Qt::white);
        painter.drawText(chip, Qt::AlignCenter, *badge);
    }
}

EntertainmentPopGroup::EntertainmentPopGroup(QWidget *parent)
    : QWidget(parent)
    , layout_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("yulePopGroup"));
    layout_->setContentsMargins(2, 0, 2, 0);
    layout_->setSpacing(0);
}

// Brings the row in line with the list; an empty list hides the group. Buttons survive when kind,
// label, count and alwaysNinePlus match at every position, so a repeated update does not disturb a
// press in progress.
void EntertainmentPopGroup::setSegments(const QList<YuleRandSegment> &segments) {
    const QList<EntertainmentPopSegmentButton *> shown = segmentButtons();
    // The size test must come first: std::equal takes no end for the second list and would read
    // past a shorter one.
    const bool same =
        shown.size() == segments.size() &&
        std::equal(shown.begin(), shown.end(), segments.begin(),
                   [](const EntertainmentPopSegmentButton *button, const YuleRandSegment &segment) {
                       const YuleRandSegment &was = button->segment();
                       return was.kind == segment.kind && was.label == segment.label &&
                              was.count == segment.count &&
                              was.alwaysNinePlus == segment.alwaysNinePlus;
                   });
    // Set before the early return, so visibility follows the list even when the buttons stay.
    setVisible(!segments.isEmpty());
    if (same) {
        // The same look may stand for another list (a search result, then a category).
        for (qsizetype i = 0; i < shown.size(); ++i)
            shown.at(i)->setAction(segments.at(i).action);
        return;
    }
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // Until its deferred deletion the widget remains a child of the group, and hiding it keeps it
    // from showing beside its replacement.
    while (QLayoutItem *item = layout_->takeAt(0)) {
        // A pressed segment may be the one replaced: it goes once its click is handled.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Dividers go only between segments, so two segments make three layout entries and one makes a
    // single entry.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            auto *divider = new QWidget(this);
            divider->setObjectName(QStringLiteral("yulePopDivider"));
            divider->setFixedSize(1, 28);
            // A plain QWidget paints its palette's Window colour only with this switched on.
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, QColor(255, 255, 255, 60));
            divider->setPalette(palette);
            layout_->addWidget(divider, 0, Qt::AlignVCenter);
        }
        layout_->addWidget(new EntertainmentPopSegmentButton(segments.at(i), this));
    }
    updateGeometry();
}

// Reads the layout rather than the child widgets, which leaves out replaced buttons still awaiting
// deletion. The cast skips the dividers, so the result lines up index by index with the segment
// list.
QList<EntertainmentPopSegmentButton *> EntertainmentPopGroup::segmentButtons() const {
    QList<EntertainmentPopSegmentButton *> buttons;
    for (int i = 0; i < layout_->count(); ++i)
        if (auto *button =
                qobject_cast<EntertainmentPopSegmentButton *>(layout_->itemAt(i)->widget()))
            buttons.append(button);
    return buttons;
}

void EntertainmentPopGroup::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
    painter.setBrush(QColor(255, 255, 255, 20));
    // The half-pixel inset centres the 1 px pen on whole pixels, keeping the frame sharp and
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
