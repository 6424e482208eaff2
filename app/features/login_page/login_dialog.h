#pragma once

#include "core/async/future.h"

#include <QDialog>

#include <functional>

// The sign-in screen as a dialog over the current screen: a transparent, flat frame holding the
// card. A click outside the card closes it; a sign-in closes it and runs the opener's action.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(QWidget *parent, std::function<void()> onSignedIn);

    // Opens it over `context`'s window; completes when it closes.
    static Future<Unit> open(QWidget *context, std::function<void()> onSignedIn);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
