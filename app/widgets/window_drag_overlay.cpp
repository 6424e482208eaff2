/*
 * Builds the overlay with both ways of dismissing it switched off, and starts a window move on a
 * left press.
 */
#include "widgets/window_drag_overlay.h"

#include "widgets/window_drag_area.h"

#include <QMouseEvent>

namespace {
// A function, because the options must be complete when the base class constructor receives them.
OverlayDialog::Options closingOnNothing() {
    OverlayDialog::Options options;
    options.rejectOnOutsideClick = false;
    options.rejectOnEscape = false;
    return options;
}
} // namespace

WindowDragOverlay::WindowDragOverlay(QWidget *context)
    : OverlayDialog(context, closingOnNothing()) {}

void WindowDragOverlay::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        WindowDragArea::startMove(this);
}
