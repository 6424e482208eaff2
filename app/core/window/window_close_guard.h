#pragma once

#include "core/async/future.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// Screens holding work that may not be saved yet (the edit dialogs) are asked before the window
// closes from the window system (its close button, Alt+F4, the taskbar), with the question
// their own back asks. The engine hands every close request of the window here first.
class WindowCloseGuard : public QObject {
    Q_OBJECT
public:
    // Asks the user; yields true when the work may be dropped (the screen has closed itself).
    using Ask = std::function<Future<bool>()>;

    static WindowCloseGuard &instance();

    // Guards the window while `screen` lives, until release(screen).
    void hold(QObject *screen, Ask ask);
    void release(QObject *screen);
    bool isHeld() const;

    // A close request of the window. False when nothing holds it: the window may close. True
    // when it is held back: the topmost screen asks, and after its "确定" the window is closed
    // again (the next screen holding work asks in turn).
    bool interceptClose();

private:
    struct Holder {
        QPointer<QObject> screen;
        Ask ask;
    };
    WindowCloseGuard() = default;
    void prune();

    QList<Holder> holders_;
    // The screen whose question is on show; a second request meanwhile asks nothing more.
    QPointer<QObject> asking_;
};
