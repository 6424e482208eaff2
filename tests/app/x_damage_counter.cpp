/*
 * Counts the frames drawn to one X11 window through the DAMAGE extension, over an X connection of
 * its own. The constructor keeps that connection only if every step of the set-up worked;
 * otherwise the other methods find none and skip the X calls. Reading and resetting the count both
 * drain the queued reports first, and draining merges reports close in time into one frame.
 */
#include "x_damage_counter.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {
// The rectangles of one flush reach the server back to back; frames are milliseconds apart.
constexpr quint32 kSameFrameMs = 2;
} // namespace

XDamageCounter::XDamageCounter(const QString &display, quint32 window) {
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t *connection =
        xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    // xcb_connect returns a connection object even on failure, and it still has to be released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present) {
        xcb_disconnect(connection);
        return;
    }
    // The extension wants the version negotiated before its other requests; the reply itself is
    // not used.
    xcb_damage_query_version_reply_t *version = xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, 1, 1), nullptr);
    std::free(version);
    // The server assigns the extension's event numbers, so the code is known only at run time.
    damageEvent_ = extension->first_event + XCB_DAMAGE_NOTIFY;
    damage_ = xcb_generate_id(connection);
    xcb_void_cookie_t created = xcb_damage_create_checked(connection, damage_, window,
                                                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    if (xcb_generic_error_t *error = xcb_request_check(connection, created)) {
        std::free(error);
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
}

XDamageCounter::~XDamageCounter() {
    if (!connection_)
        return;
    xcb_damage_destroy(connection_, damage_);
    xcb_disconnect(connection_);
}

void XDamageCounter::drain() {
    if (!connection_)
        return;
    // A round trip: every report the server made before it is in the queue after it.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
        // The mask drops the top bit, which marks events sent by another client.
        if ((event->response_type & 0x7f) == damageEvent_) {
            const auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            // Compared with the previous report, not the frame's first: reports at 100, 101, 102
            // and 118 ms make two frames.
            if (!seen_ || notify->timestamp - lastReportMs_ >= kSameFrameMs)
                ++frames_;
            seen_ = true;
            lastReportMs_ = notify->timestamp;
        }
        std::free(event);
    }
}

void XDamageCounter::reset() {
    // Drained first so that drawing done before the reset is not counted after it.
    drain();
    frames_ = 0;
}

int XDamageCounter::frames() {
    drain();
    return frames_;
}
