#pragma once

#include <QObject>

// The application's lifecycle as screens see it. The program "resumes" when it becomes the
// active application again after having been active and then left; its first activation at
// start-up is no resume.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    enum class State { resumed, inactive, hidden };

    static AppLifecycle &instance();
    State state() const { return state_; }

    // Feeds a change of the application's state (the toolkit's signal calls it).
    void applicationStateChanged(Qt::ApplicationState state);

Q_SIGNALS:
    void changed(AppLifecycle::State state);

private:
    AppLifecycle();
    State state_ = State::inactive;
    bool everActive_ = false;
};
