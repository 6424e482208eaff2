/*
 * Maps the toolkit's application state to three states and emits a change only when the mapped
 * state differs. The instance must first be requested once the application object exists, since
 * the constructor connects to it.
 */
#include "core/window/app_lifecycle.h"

#include <QGuiApplication>

AppLifecycle &AppLifecycle::instance() {
    static AppLifecycle *lifecycle = new AppLifecycle;
    return *lifecycle;
}

AppLifecycle::AppLifecycle() {
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &AppLifecycle::applicationStateChanged);
        everActive_ = application->applicationState() == Qt::ApplicationActive;
        if (everActive_)
            state_ = State::resumed;
    }
}

void AppLifecycle::applicationStateChanged(Qt::ApplicationState state) {
    State next = State::inactive;
    if (state == Qt::ApplicationActive)
        next = State::resumed;
    else if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
        next = State::hidden;
    if (next == state_)
        return;
    state_ = next;
    // The state is updated even for the first activation; only the signal is held back, and later
    // activations emit it.
    const bool firstActivation = next == State::resumed && !everActive_;
    if (next == State::resumed)
        everActive_ = true;
    if (!firstActivation)
        Q_EMIT changed(next);
}
