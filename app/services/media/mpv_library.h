#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

// libmpv, opened when the first video is about to play instead of at start: with the codecs,
// filters and the rest it brings it would hold some 35 MB of every run, most of which never
// shows a video. The entry points the players use, resolved from it.
struct MpvLibrary {
    decltype(&::mpv_client_api_version) client_api_version;
    decltype(&::mpv_error_string) error_string;
    decltype(&::mpv_create) create;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminate_destroy;
    decltype(&::mpv_set_option_string) set_option_string;
    decltype(&::mpv_request_log_messages) request_log_messages;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&::mpv_observe_property) observe_property;
    decltype(&::mpv_command) command;
    decltype(&::mpv_command_async) command_async;
    decltype(&::mpv_set_property_async) set_property_async;
    decltype(&::mpv_wait_event) wait_event;
    decltype(&::mpv_render_context_create) render_context_create;
    decltype(&::mpv_render_context_free) render_context_free;
    decltype(&::mpv_render_context_render) render_context_render;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback;
    decltype(&::mpv_render_context_update) render_context_update;

    // Opens the library once; null (and logged) when it is missing or lacks an entry point.
    static const MpvLibrary *load();
};

// The library after MediaPlayback::ensureInitialized() succeeded.
const MpvLibrary &mpvLibrary();
