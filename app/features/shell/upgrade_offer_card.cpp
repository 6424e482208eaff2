/*
 * Builds the card that offers a newer version, together with the icon in its heading. The
 * constructor does all the work: it stacks heading, version box, notes and buttons in one column
 * and bakes the scaled font sizes into the style sheets. The card keeps no copy of the offer and
 * never closes itself. Both buttons end in the answered signal, and whoever shows the card acts on
 * it.
 */
#include "features/shell/upgrade_offer_card.h"

#include "main/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kDefaultNotes = QStringLiteral("检测到新版本，将下载安装包后自动安装并重启应用。");

// The scale is read at the time of the call, so a card already built keeps its sizes when the
// scale changes later.
int px(int size) {
    return qRound(size * AppTheme::textScale());
}

// Plain text is forced because QLabel otherwise guesses the format: notes containing something
// like "<b>" would be rendered as markup instead of being shown as written.
QLabel *plainLabel(const QString &text, const QString &style, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}
} // namespace

UpgradeIcon::UpgradeIcon(int size, QWidget *parent)
    : QWidget(parent) {
    setFixedSize(size, size);
}

void UpgradeIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = QColor::fromRgba(AppTheme::seedColor);
    // Every coordinate is a fraction of the width, so the picture scales as a whole. At 28 px the
    // pen is 2.8 px wide and the ring starts at 5.04 px with a diameter of 17.92 px.
    const qreal side = width();
    QPen pen(accent, side / 10.0, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QRectF ring(side * 0.18, side * 0.18, side * 0.64, side * 0.64);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at 60
    // and sweeping 300 degrees ends at three o'clock and leaves the gap at the upper right.
    painter.drawArc(ring, 60 * 16, 300 * 16);
    // The arrow head at the open end of the ring, pointing down into it.
    QPainterPath head;
    head.moveTo(side * 0.50, side * 0.04);
    head.lineTo(side * 0.72, side * 0.18);
    head.lineTo(side * 0.50, side * 0.32);
    // Without a pen the head keeps its exact outline; filling closes the open path by itself.
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPath(head);
    // The pen was switched off for the head, and drawLine would paint nothing without one.
    painter.setPen(QPen(accent, side / 10.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(side * 0.5, side * 0.36), QPointF(side * 0.5, side * 0.58));
    painter.drawLine(QPointF(side * 0.40, side * 0.50), QPointF(side * 0.5, side * 0.60));
    painter.drawLine(QPointF(side * 0.60, side * 0.50), QPointF(side * 0.5, side * 0.60));
}

UpgradeOfferCard::UpgradeOfferCard(const UpgradeOffer &offer, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("upgradeOfferCard"));
    setMaximumWidth(maxWidth);
    setMinimumWidth(420);
    // The selector by object name limits the white background and the round corners to the card; a
    // bare rule would also apply to its child widgets.
    setStyleSheet(QStringLiteral("#upgradeOfferCard { background: white; border-radius: 18px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new UpgradeIcon(28, this));
    heading->addWidget(
        plainLabel(
            QStringLiteral("发现新版本"),
            QStringLiteral("font-size: %1px; font-weight: bold; color: #1F2329;").arg(px(18)),
            this),
        1);
    column->addLayout(heading);

    auto *versions = new QFrame(this);
    versions->setObjectName(QStringLiteral("upgradeVersions"));
    versions->setStyleSheet(
        QStringLiteral("#upgradeVersions { background: #F4F8F8; border-radius: 10px; }"));
    auto *versionColumn = new QVBoxLayout(versions);
    versionColumn->setContentsMargins(14, 10, 14, 10);
    versionColumn->setSpacing(6);
    // The offer's strings already carry the build, giving "v6.8.1 (681)" here, or just "v690"
    // below when the service sent no title.
    versionColumn->addWidget(
        plainLabel(QStringLiteral("当前版本：v") + offer.current,
                   QStringLiteral("font-size: %1px; color: #646A73;").arg(px(14)), versions));
    versionColumn->addWidget(plainLabel(
        QStringLiteral("最新版本：v") + offer.latest,
        QStringLiteral("font-size: %1px; font-weight: bold; color: #249393;").arg(px(15)),
        versions));
    column->addWidget(versions);

    column->addWidget(plainLabel(
        QStringLiteral("更新说明"),
        QStringLiteral("font-size: %1px; font-weight: bold; color: #1F2329;").arg(px(15)), this));
    auto *notes = new QScrollArea(this);
    notes->setObjectName(QStringLiteral("upgradeNotes"));
    // Lets the label follow the width of the box, so the text wraps and long notes scroll
    // downwards once the box reaches notesMaxHeight.
    notes->setWidgetResizable(true);
    notes->setMaximumHeight(notesMaxHeight);
    notes->setFrameShape(QFrame::NoFrame);
    // The second rule reaches the label, which setWidget places inside the scroll area's viewport,
    // and lets the grey of the box show through.
    notes->setStyleSheet(
        QStringLiteral("#upgradeNotes { background: #F7F8FA; border-radius: 10px; }"
                       " #upgradeNotes > QWidget > QWidget { background: transparent; }"));
    // Only a truly empty string brings up the default text; offerFor trims the notes, so blank
    // ones arrive here empty.
    auto *notesText = plainLabel(
        offer.notes.isEmpty() ? kDefaultNotes : offer.notes,
        QStringLiteral("font-size: %1px; color: #1F2329; padding: 10px;").arg(px(14)), notes);
    notesText->setObjectName(QStringLiteral("upgradeNotesText"));
    notesText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notesText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->setWidget(notesText);
    column->addWidget(notes);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto *later = new QPushButton(QStringLiteral("稍后再说"), this);
    later->setObjectName(QStringLiteral("upgradeLater"));
    later->setCursor(Qt::PointingHandCursor);
    // The hover tint 36, 147, 147 is the text colour #249393 in decimal, at 8 percent opacity.
    later->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: #249393; border-radius: 8px;"
                       " padding: 8px 14px; font-size: %1px; }"
                       " QPushButton:hover { background: rgba(36, 147, 147, 0.08); }")
            .arg(px(14)));
    auto *update = new QPushButton(QStringLiteral("立即更新"), this);
    update->setObjectName(QStringLiteral("upgradeNow"));
    update->setCursor(Qt::PointingHandCursor);
    update->setDefault(true);
    update->setStyleSheet(
        QStringLiteral("QPushButton { background: #249393; color: white; border-radius: 18px;"
                       " padding: 8px 22px; font-size: %1px; }"
                       " QPushButton:hover { background: #1F8383; }")
            .arg(px(14)));
    buttons->addWidget(later);
    buttons->addWidget(update);
    column->addLayout(buttons);

    connect(later, &QPushButton::clicked, this, [this] { Q_EMIT answered(false); });
    connect(update, &QPushButton::clicked, this, [this] { Q_EMIT answered(true); });
}
