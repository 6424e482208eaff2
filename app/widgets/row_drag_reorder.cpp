/*
 * Turns mouse events on the row handles into one reorder signal. setRows pairs rows with handles
 * and installs this object as the handles' event filter; eventFilter then follows press, move and
 * release, with dragged_ holding the row's index in between and -1 at rest. dropIndexAt turns the
 * cursor into a gap between rows, which showLine draws and the release reports. The rows
 * themselves are not moved here; that is left to whoever receives the signal.
 */
#include "widgets/row_drag_reorder.h"

#include <QMouseEvent>
#include <QWidget>

RowDragReorder::RowDragReorder(QWidget *container)
    : QObject(container)
    , container_(container)
    , line_(new QWidget(container)) {
    line_->setObjectName(QStringLiteral("dropLine"));
    line_->setFixedHeight(2);
    line_->setStyleSheet(QStringLiteral("background: #249393;"));
    line_->hide();
}

void RowDragReorder::setRows(const QList<QWidget *> &rows, const QList<QWidget *> &handles) {
    rows_.clear();
    handles_.clear();
    dragged_ = -1;
    line_->hide();
    // Pairs stop at the end of the shorter list. Installing the filter again on a handle that
    // already has it does not make it run twice.
    for (qsizetype i = 0; i < rows.size() && i < handles.size(); ++i) {
        rows_.append(rows[i]);
        handles_.append(handles[i]);
        handles[i]->setCursor(Qt::OpenHandCursor);
        handles[i]->installEventFilter(this);
    }
}

// Gives a gap, not a row: the index of the first row whose centre is below the cursor, or the row
// count past the last centre. With three rows 40 high from y 0, y 10 gives 0, y 50 gives 1 and y
// 110 gives 3. The rows must be listed from top to bottom.
int RowDragReorder::dropIndexAt(const QPoint &globalPosition) const {
    const int y = container_->mapFromGlobal(globalPosition).y();
    for (int i = 0; i < rows_.size(); ++i) {
        // A deleted row reads as null and is skipped, while the others keep their indices.
        if (!rows_[i])
            continue;
        const QRect area(rows_[i]->mapTo(container_, QPoint(0, 0)), rows_[i]->size());
        if (y < area.center().y())
            return i;
    }
    return int(rows_.size());
}

void RowDragReorder::showLine(int index) {
    if (rows_.isEmpty())
        return;
    // The gap after the last row has no row of its own, so the last row's bottom edge is used: of
    // three rows, index 3 draws below row 2.
    const QWidget *row = rows_.value(qMin(index, int(rows_.size()) - 1));
    if (!row)
        return;
    const QPoint origin = row->mapTo(container_, QPoint(0, 0));
    const int y = index < rows_.size() ? origin.y() : origin.y() + row->height();
    line_->setGeometry(0, y - 1, container_->width(), 2);
    // Rows added to the container after the line would otherwise be stacked above it.
    line_->raise();
    line_->show();
}

bool RowDragReorder::eventFilter(QObject *watched, QEvent *event) {
    // A handle from an earlier setRows still has the filter but is no longer in the list, so its
    // events pass through.
    const int handle = int(handles_.indexOf(qobject_cast<QWidget *>(watched)));
    if (handle < 0)
        return QObject::eventFilter(watched, event);
    // Only the mouse cases below may read this; other events are not QMouseEvents.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            break;
        dragged_ = handle;
        handles_[handle]->setCursor(Qt::ClosedHandCursor);
        return true;
    case QEvent::MouseMove:
        if (dragged_ != handle)
            break;
        showLine(dropIndexAt(mouse->globalPosition().toPoint()));
        return true;
    case QEvent::MouseButtonRelease: {
        if (dragged_ != handle || mouse->button() != Qt::LeftButton)
            break;
        dragged_ = -1;
        line_->hide();
        handles_[handle]->setCursor(Qt::OpenHandCursor);
        // When row 1 of four is dragged, gaps 1 and 2 both leave it in place. Gap 3 reports
        // moved(1, 3), which puts the row at index 2 once it has been taken out.
        const int newIndex = dropIndexAt(mouse->globalPosition().toPoint());
        // Dropped on its own place, just above or just below itself: nothing moves.
        if (newIndex != handle && newIndex != handle + 1)
            QMetaObject::invokeMethod(
                this, [this, handle, newIndex] { Q_EMIT moved(handle, newIndex); },
                Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
