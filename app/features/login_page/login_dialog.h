#pragma once

#include "core/async/future.h"
#include "core/utils/overlay_dialog.h"

#include <functional>

// The sign-in screen as an overlay over the current screen, holding the sign-in card. A click
// outside the card closes it; a sign-in closes it and runs the opener's action.
class LoginDialog : public OverlayDialog {
    Q_OBJECT
public:
    LoginDialog(QWidget *context, std::function<void()> onSignedIn);

    // Opens it over `context`'s window; completes when it closes.
    static Future<Unit> open(QWidget *context, std::function<void()> onSignedIn);
};
