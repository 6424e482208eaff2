#pragma once

#include "core/async/future.h"
#include "core/window/app_lifecycle.h"
#include "core/window/window_manager.h"

#include <QPointer>
#include <QWidget>

class QWindow;

// Wraps the routed content once for the whole run. After the first drawn frame it starts the
// user, settings and home-index fetches side by side; it fetches the home index again when the
// application resumes, and the user and the home index when the window is restored from the
// minimised state.
class AppBootstrap : public QWidget, public WindowListener {
    Q_OBJECT
public:
    // `child` is the routed content; none stands for an empty zero-size box.
    explicit AppBootstrap(QWidget *child, QWidget *parent = nullptr);
    ~AppBootstrap() override;

    QWidget *child() const { return child_; }

    void didChangeAppLifecycleState(AppLifecycle::State state);
    void onWindowRestore() override;
    // Fetches the home index, which also hands the dictation configuration on; never fails.
    Future<Unit> _loadIndexConfig();

    bool bootstrapScheduled() const { return bootstrapped_; }

Q_SIGNALS:
    // The first-frame fetches have been started (tests, the start-up benchmark).
    void firstFrameWorkStarted();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initState();
    void didChangeDependencies();
    void watchWindow();
    void afterFirstFrame();
    void dispose();

    QWidget *child_;
    bool bootstrapped_ = false;
    bool listening_ = false;
    bool waitingForFrame_ = false;
    QPointer<QWindow> watchedWindow_;
    QPointer<QWidget> watchedTopLevel_;
};
