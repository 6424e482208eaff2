/*
 * Watches the mouse events of its pieces and of the content behind them to turn a horizontal drag
 * into scrolling. A press arms the drag, a move past the threshold starts it, and the release ends
 * it. Events that belong to a drag are kept from the pieces, and the others pass through.
 */
#include "widgets/drag_scroll_row.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

DragScrollRow::DragScrollRow(QWidget *parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

void DragScrollRow::setPieces(const QList<QWidget *> &pieces, int spacing) {
    // QScrollArea owns its content widget, and setWidget() deletes the previous one together with
    // the pieces still inside it.
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    int height = 0;
    for (QWidget *piece : pieces) {
        row->addWidget(piece);
        // Mouse events go to the piece under the pointer, so the row sees them first only through
        // this filter. Children inside a piece are not filtered.
        piece->installEventFilter(this);
        height = std::max({height, piece->sizeHint().height(), piece->minimumHeight()});
    }
    // Keeps the pieces together at the start when the row is wider than they are.
    row->addStretch();
    content->installEventFilter(this);
    setWidget(content);
    // The row shows what is behind it (setWidget makes the content paint its own background).
    content->setAutoFillBackground(false);
    pieces_ = pieces;
    setFixedHeight(height);
}

bool DragScrollRow::eventFilter(QObject *watched, QEvent *event) {
    QScrollBar *bar = horizontalScrollBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressed_ = true;
            dragging_ = false;
            pressPoint_ = mouse->globalPosition().toPoint();
            pressScroll_ = bar->value();
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!pressed_)
            break;
        // Global coordinates are needed because the piece moves under the pointer while the row
        // scrolls, which would distort local ones.
        const int dx =
            static_cast<QMouseEvent *>(event)->globalPosition().toPoint().x() - pressPoint_.x();
        // A shift of 6 is still a tap and 7 starts a drag. A row that fits entirely has nothing to
        // scroll and leaves the moves to its pieces.
        if (!dragging_ && std::abs(dx) > dragThreshold && bar->maximum() > 0)
            dragging_ = true;
        if (dragging_) {
            // Counted from the press and not from the last move: starting at 100, a drag 30 to the
            // left gives 130.
            bar->setValue(pressScroll_ - dx);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (pressed_) {
            pressed_ = false;
            if (dragging_) {
                dragging_ = false;
                // Swallowing the release keeps a button under the pointer from taking the drag as
                // a click.
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void DragScrollRow::wheelEvent(QWheelEvent *event) {
    QScrollBar *bar = horizontalScrollBar();
    // Without pixel deltas the angle is halved: a usual notch of 120 scrolls 60 px.
    const QPoint delta =
        event->pixelDelta().isNull() ? event->angleDelta() / 2 : event->pixelDelta();
    // An upright wheel belongs to the page around the row.
    const int amount = delta.x();
    if (bar->maximum() == 0 || amount == 0) {
        // An ignored wheel event travels on to the parent widget.
        event->ignore();
        return;
    }
    bar->setValue(bar->value() - amount);
    event->accept();
}
