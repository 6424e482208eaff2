/*
 * Lets the user move the window by dragging a widget. A left press first offers the drag to the
 * window system; if that is refused, the handle follows the mouse itself until the left button is
 * released.
 */
#include "core/window/window_move_handle.h"

#include "core/window/window_manager.h"

#include <QMouseEvent>
#include <QWidget>

WindowMoveHandle *WindowMoveHandle::install(QWidget *area) {
    return new WindowMoveHandle(area);
}

// The watched widget is the parent, so the handle is deleted along with it.
WindowMoveHandle::WindowMoveHandle(QWidget *area)
    : QObject(area) {
    area->installEventFilter(this);
}

bool WindowMoveHandle::eventFilter(QObject *watched, QEvent *event) {
    WindowManager &manager = WindowManager::instance();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton)
            break;
        if (manager.startDragging())
            return true;
        following_ = true;
        pressGlobal_ = press->globalPosition().toPoint();
        windowAtPress_ = manager.position();
        return true;
    }
    case QEvent::MouseMove:
        if (following_) {
            const QPoint now = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // Measured from the press, so errors do not add up: a window at (100, 50), pressed at
            // (400, 300) and dragged to (430, 290), moves to (130, 40).
            manager.setPosition(windowAtPress_ + (now - pressGlobal_));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (following_ && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            following_ = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
