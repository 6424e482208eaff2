#pragma once

#include <QString>

class OverlayDialog;
class QPropertyAnimation;
class QWidget;

// Sheets that slide in from the window's right edge over a lightly dimmed backdrop. The card, sized
// by the caller, clips the sheet while it slides.
namespace SideSheet {
// The overlay dialog holding such a card at the window's right edge, centred vertically.
OverlayDialog *dialog(QWidget *context, const QString &name);
// Places `sheet` (a child of the card, as large as it) just off the card's right edge; the
// returned slide, started once the dialog is open, brings it in.
QPropertyAnimation *slideIn(QWidget *sheet);
} // namespace SideSheet
