/*
 * Events pass until the flag is set; it is set before closed() goes out, so a listener that calls
 * back finds the controller shut.
 */
#include "core/api/sse_event.h"

bool SSEEventController::add(const SSEEvent &event) {
    if (closed_)
        return false;
    Q_EMIT added(event);
    return true;
}

void SSEEventController::close() {
    if (closed_)
        return;
    closed_ = true;
    Q_EMIT closed();
}
