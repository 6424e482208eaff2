/*
 * Tries a short-lived PulseAudio connection and reports whether it became ready, with a reason
 * when it did not. The connection runs on a main loop of its own, driven by hand in settle, so the
 * calling thread blocks until the answer or the time limit.
 */
#include "services/audio_server_probe.h"

#include <QElapsedTimer>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>

namespace {
constexpr int kLimitMs = 2000;
constexpr int kPollUs = 100 * 1000;

// A frozen server could hold the handshake for ever: the wait is bounded.
pa_context_state_t settle(pa_mainloop *loop, pa_context *context) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context);
        // Three ways out: ready, failed or terminated, or still connecting when the limit is
        // reached. The caller takes anything but ready as a failure.
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state) || waited.elapsed() >= kLimitMs)
            return state;
        // Prepare sets the longest sleep, in microseconds: 100 * 1000 is 100 ms, so a silent
        // server is given about 20 rounds before the 2000 ms are up.
        if (pa_mainloop_prepare(loop, kPollUs) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0)
            return pa_context_get_state(context);
    }
}
} // namespace

Result<Unit> AudioServerProbe::reachable() {
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return fail(QStringLiteral("the audio system cannot be reached"));
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "norva_desk device check");
    Result<Unit> result = Unit{};
    if (!context) {
        result = fail(QStringLiteral("the audio system cannot be reached"));
    } else {
        // No autospawn: starting a sound server is not this check's business.
        const bool connecting =
            pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        const pa_context_state_t state = connecting ? settle(loop, context) : PA_CONTEXT_FAILED;
        if (state != PA_CONTEXT_READY) {
            // Read while the context still exists. After a timeout no error is recorded, so the
            // code is 0 and the text becomes "no answer".
            const int error = pa_context_errno(context);
            result = fail(QStringLiteral("the audio system cannot be reached: ") +
                          QString::fromUtf8(error ? pa_strerror(error) : "no answer"));
        }
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    // Freed last, since the context works through this loop's API.
    pa_mainloop_free(loop);
    return result;
}
