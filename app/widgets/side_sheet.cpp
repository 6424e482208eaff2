/*
 * Supplies the two parts of a panel that slides in from the right: a dimmed overlay with its card
 * at the right edge, and the animation that moves a sheet across that card.
 */
#include "widgets/side_sheet.h"

#include "core/utils/overlay_dialog.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

namespace SideSheet {
namespace {
constexpr int kSlideMs = 300;
} // namespace

OverlayDialog *dialog(QWidget *context, const QString &name) {
    OverlayDialog::Options options;
    options.backdrop = QColor(0, 0, 0, 64);
    options.cardAlignment = Qt::AlignRight | Qt::AlignVCenter;
    auto *dialog = new OverlayDialog(context, options);
    dialog->setObjectName(name);
    return dialog;
}

// The sheet needs a parent that already has its final size, because the size is read once: a card
// 400 wide gives a slide from x 400 to 0. The animation comes back not started, and belongs to the
// sheet, so it is deleted with it.
QPropertyAnimation *slideIn(QWidget *sheet) {
    const QWidget *card = sheet->parentWidget();
    sheet->setGeometry(card->width(), 0, card->width(), card->height());
    auto *slide = new QPropertyAnimation(sheet, "pos", sheet);
    slide->setDuration(kSlideMs);
    slide->setStartValue(QPoint(card->width(), 0));
    slide->setEndValue(QPoint(0, 0));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    return slide;
}
} // namespace SideSheet
