/*
 * Wraps the login page, in its dialog mode, in an overlay and reports the overlay's closing
 * through a future.
 */
#include "features/login_page/login_dialog.h"

#include "features/login_page/login_page.h"

namespace {
OverlayDialog::Options dialogOptions() {
    OverlayDialog::Options options;
    options.backdrop = QColor(0, 0, 0, 80);
    return options;
}
} // namespace

LoginDialog::LoginDialog(QWidget *context, std::function<void()> onSignedIn)
    : OverlayDialog(context, dialogOptions()) {
    setObjectName(QStringLiteral("loginDialog"));
    LoginPage::Options options;
    options.dialogMode = true;
    options.onSuccess = [this, onSignedIn] {
        // Closing comes first, so the opener's action does not run underneath a dialog still
        // waiting for input.
        accept();
        if (onSignedIn)
            onSignedIn();
    };
    setCard(new LoginPage(options));
}

Future<Unit> LoginDialog::open(QWidget *context, std::function<void()> onSignedIn) {
    Future<Unit> closed;
    auto *dialog = new LoginDialog(context, std::move(onSignedIn));
    // Completes on any finish, signed in or dismissed; onSignedIn is what tells the two apart.
    QObject::connect(dialog, &OverlayDialog::finished, dialog,
                     [closed] { closed.complete(Unit{}); });
    // Qualified because the static open() hides the base's method.
    dialog->OverlayDialog::open();
    return closed;
}
