/*
 * Passes scroll queries and commands on to one attached client; offset and extent are read from it
 * at each call and not cached here. While none is attached, queries answer 0 or an empty optional
 * and jumps do nothing. The client is a plain pointer that is not owned, so it has to call
 * detach() before it is destroyed.
 */
#include "widgets/board/board_scroll_controller.h"

BoardScrollController::BoardScrollController(QObject *parent)
    : QObject(parent) {}

BoardScrollController::~BoardScrollController() = default;

qreal BoardScrollController::offset() const {
    return client_ ? client_->scrollOffset() : 0;
}

qreal BoardScrollController::maxScrollExtent() const {
    return client_ ? client_->maxScrollExtent() : 0;
}

qreal BoardScrollController::maxScrollExtentNear(qreal offset) const {
    return client_ ? client_->maxScrollExtentNear(offset) : 0;
}

void BoardScrollController::jumpTo(qreal offset) {
    if (client_)
        client_->jumpTo(offset);
}

Future<Unit> BoardScrollController::animateTo(qreal offset, int durationMs) {
    // Already completed, so whoever waits on the animation is not held up.
    if (!client_)
        return Future<Unit>::ready(Unit{});
    return client_->animateTo(offset, durationMs);
}

Future<Unit> BoardScrollController::animateToItem(int item, qreal pointY, int durationMs) {
    if (!client_)
        return Future<Unit>::ready(Unit{});
    return client_->animateToItem(item, pointY, durationMs);
}

std::optional<QRectF> BoardScrollController::segmentBox(int segment) const {
    return client_ ? client_->segmentBox(segment) : std::nullopt;
}

void BoardScrollController::requestFrame() {
    if (client_)
        client_->requestFrame();
}

void BoardScrollController::attach(BoardScrollClient *client) {
    if (client_ == client)
        return;
    client_ = client;
    Q_EMIT attachedChanged();
}

// A client that another attach() has since replaced leaves the newer one in place.
void BoardScrollController::detach(BoardScrollClient *client) {
    if (client_ != client)
        return;
    client_ = nullptr;
    Q_EMIT attachedChanged();
}
