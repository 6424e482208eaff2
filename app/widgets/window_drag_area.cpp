/*
 * Hands the move to the window system on a left press, for a plain area and a label alike.
 */
#include "widgets/window_drag_area.h"

#include <QMouseEvent>
#include <QWindow>

void WindowDragArea::startMove(QWidget *from) {
    // Null while the top-level widget has no native window yet; the call then does nothing.
    QWindow *window = from->window()->windowHandle();
    if (window)
        window->startSystemMove();
}

void WindowDragArea::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        startMove(this);
    event->accept();
}

void DragLabel::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        WindowDragArea::startMove(this);
    event->accept();
}
