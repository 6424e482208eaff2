/*
 * Draws the panel's rotate button and opens a settings panel in a dialog limited in width and
 * share of height.
 */
#include "features/setting_page/panel_icons.h"

#include "core/utils/overlay_dialog.h"
#include "widgets/dialog_sheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
QIcon rotateLeftIcon() {
    // Twice the 24 px shown, which leaves detail for screens with a scale of 2.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    // Three quarters of a circle, open at the upper left, with the head at its start.
    const QRectF circle(10, 12, 28, 28);
    // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock. The arc
    // starts at 135 degrees, upper left, and the negative sweep runs clockwise to -135, lower
    // left.
    painter.drawArc(circle, 135 * 16, -270 * 16);
    QPainterPath head;
    head.moveTo(6, 14);
    head.lineTo(17, 13);
    head.lineTo(10, 24);
    head.closeSubpath();
    // Without a pen the head is only filled; the 4 px outline would make it larger.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(head);
    return QIcon(pixmap);
}
} // namespace

QToolButton *rotateLeftButton(QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(rotateLeftIcon());
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton:hover { background: #333333;"
                                         " border-radius: 6px; }"));
    return button;
}

Future<int> openPanelDialog(QWidget *context, QWidget *panel, int maxWidth, double maxHeightShare) {
    // Fields not set here keep the defaults of Look.
    DialogSheet::Look look;
    look.maxWidth = maxWidth;
    look.maxHeightShare = maxHeightShare;
    return DialogSheet::dialog(context, panel, look)->open();
}
