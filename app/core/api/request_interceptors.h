#pragma once

#include "core/api/http_transport.h"
#include "core/async/future.h"

#include <functional>

// The three steps every service request passes: identifying headers on the way out, the
// envelope check on the way back, and the user-facing text of a failure (with the sign-out
// when the service reports that the account was signed in on another computer).
class RequestInterceptors {
public:
    // Adds `token` (when stored, and only over HTTPS), `platform` and `versioncode`.
    static void onRequest(HttpRequestSpec &spec);
    // A 2xx reply: passed on, or turned into a badResponse failure when its envelope says so.
    static HttpExchange onResponse(HttpExchange exchange);
    // Replaces time-out and connection texts, shows the toast of a rejected reply, starts the
    // sign-out on code 4001. The exchange stays a failure.
    static HttpExchange onError(HttpExchange exchange);

    // Runs the signed-in-elsewhere flow at most once at a time.
    static Future<Unit> _errorNoAuthLogout();

    // The signed-in user's holder registers how to forget the user (the flow calls it before
    // its dialog).
    static void setClearUserHandler(std::function<void()> handler);
    static bool signOutRunning();
    static void resetForTests();
};
