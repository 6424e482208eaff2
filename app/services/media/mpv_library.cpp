/*
 * Opens libmpv at run time and fills a table of its entry points. The anonymous open() does the
 * work, MpvLibrary::load() runs it once and keeps the outcome, and mpvLibrary() hands out the
 * table by reference. load() must have returned non-null before mpvLibrary() is used, since that
 * dereferences the pointer unchecked.
 */
#include "services/media/mpv_library.h"

#include "core/utils/log_utils.h"

#include <QLibrary>

namespace {
template <typename Function> bool resolve(QLibrary &library, const char *name, Function &out) {
    out = reinterpret_cast<Function>(library.resolve(name));
    if (!out)
        LogUtils::e(QStringLiteral("[CourseVideo] libmpv 缺少 %1").arg(QString::fromLatin1(name)));
    return out != nullptr;
}

// The 2 is the library's major version, so an installation with another one is not picked up.
const MpvLibrary *open() {
    static QLibrary library(QStringLiteral("mpv"), 2);
    if (!library.load()) {
        LogUtils::e(QStringLiteral("[CourseVideo] libmpv 无法加载: %1").arg(library.errorString()));
        return nullptr;
    }
    // Static, because callers keep the returned pointer for the rest of the run.
    static MpvLibrary api;
    // The chain stops at the first missing symbol, so one name is logged and the later members
    // stay null; such a partial table is not handed out.
    const bool complete =
        resolve(library, "mpv_client_api_version", api.client_api_version) &&
        resolve(library, "mpv_error_string", api.error_string) &&
        resolve(library, "mpv_create", api.create) &&
        resolve(library, "mpv_initialize", api.initialize) &&
        resolve(library, "mpv_terminate_destroy", api.terminate_destroy) &&
        resolve(library, "mpv_set_option_string", api.set_option_string) &&
        resolve(library, "mpv_request_log_messages", api.request_log_messages) &&
        resolve(library, "mpv_set_wakeup_callback", api.set_wakeup_callback) &&
        resolve(library, "mpv_observe_property", api.observe_property) &&
        resolve(library, "mpv_command", api.command) &&
        resolve(library, "mpv_command_async", api.command_async) &&
        resolve(library, "mpv_set_property_async", api.set_property_async) &&
        resolve(library, "mpv_wait_event", api.wait_event) &&
        resolve(library, "mpv_render_context_create", api.render_context_create) &&
        resolve(library, "mpv_render_context_free", api.render_context_free) &&
        resolve(library, "mpv_render_context_render", api.render_context_render) &&
        resolve(library, "mpv_render_context_set_update_callback",
                api.render_context_set_update_callback) &&
        resolve(library, "mpv_render_context_update", api.render_context_update);
    return complete ? &api : nullptr;
}
} // namespace

// A failure is remembered like a success: later calls return the same null without another
// attempt.
const MpvLibrary *MpvLibrary::load() {
    static const MpvLibrary *loaded = open();
    return loaded;
}

const MpvLibrary &mpvLibrary() {
    return *MpvLibrary::load();
}
