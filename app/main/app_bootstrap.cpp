/*
 * Delays the start-up fetches until a frame has been drawn, using a small chain of events. The
 * polish event arms the wait, the show event puts event filters on the top-level widget and its
 * native window, and the first frame event removes them and queues the fetches. The bootstrapped_
 * flag lets this chain start once per object. From construction on, application resume and window
 * restore lead to fetches of their own, independent of that chain.
 */
#include "main/app_bootstrap.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "main/app_error_hooks.h"
#include "main/app_state_objects.h"
#include "services/service_socket_xun_fei.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWindow>

AppBootstrap::AppBootstrap(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , child_(child) {
    setObjectName(QStringLiteral("appBootstrap"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A null child is replaced by an empty box, so child_ can be used without a check from here
    // on.
    if (!child_) {
        child_ = new QWidget(this);
        child_->setFixedSize(0, 0);
    }
    layout->addWidget(child_);
    initState();
}

AppBootstrap::~AppBootstrap() {
    dispose();
}

void AppBootstrap::initState() {
    connect(&AppLifecycle::instance(), &AppLifecycle::changed, this,
            &AppBootstrap::didChangeAppLifecycleState);
    // The window manager holds a plain listener, not a Qt connection, so it has to be removed by
    // hand in dispose().
    WindowManager::instance().addListener(this);
    listening_ = true;
}

bool AppBootstrap::event(QEvent *event) {
    // Qt polishes a widget before its first show event, so waitingForFrame_ is already set when
    // the check below sees that event.
    if (event->type() == QEvent::Polish)
        didChangeDependencies();
    if (event->type() == QEvent::Show && waitingForFrame_)
        watchWindow();
    return QWidget::event(event);
}

bool AppBootstrap::eventFilter(QObject *watched, QEvent *event) {
    // The window draws its widgets while it handles these; a call queued from here runs once
    // that frame is on screen.
    const bool frameEvent =
        event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose;
    if (waitingForFrame_ && frameEvent &&
        (watched == watchedWindow_ || watched == watchedTopLevel_)) {
        // Cleared before anything else, so a second frame event that arrives before the queued
        // call runs cannot start the fetches again.
        waitingForFrame_ = false;
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        if (watchedTopLevel_)
            watchedTopLevel_->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &AppBootstrap::afterFirstFrame, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void AppBootstrap::didChangeDependencies() {
    if (bootstrapped_)
        return;
    bootstrapped_ = true;
    waitingForFrame_ = true;
}

void AppBootstrap::watchWindow() {
    // A window's first frame follows its exposure; later frames of a window already on screen
    // follow an update request to its top-level widget.
    QWidget *topLevel = window();
    // Show events can repeat; the filters are installed again only if the widget has moved to
    // another top-level window.
    if (topLevel == watchedTopLevel_)
        return;
    watchedTopLevel_ = topLevel;
    topLevel->installEventFilter(this);
    watchedWindow_ = topLevel->windowHandle();
    if (watchedWindow_)
        watchedWindow_->installEventFilter(this);
    update(); // makes sure a frame follows even when the window is already on screen
}

// Starts the fetches without waiting for them, so the signal means that they are under way, not
// that they have finished.
void AppBootstrap::afterFirstFrame() {
    AppStateObjects::startUserAssign(this);
    AppStateObjects::startSettingAssign(this);
    _loadIndexConfig();
    Q_EMIT firstFrameWorkStarted();
}

void AppBootstrap::didChangeAppLifecycleState(AppLifecycle::State state) {
    if (state == AppLifecycle::State::resumed)
        _loadIndexConfig();
}

void AppBootstrap::onWindowRestore() {
    AppStateObjects::startUserAssign(this);
    _loadIndexConfig();
}

Future<Unit> AppBootstrap::_loadIndexConfig() {
    // The instance is requested before the call is sent, so the receiver exists by the time the
    // reply arrives.
    ServiceSocketXunFei::instance(); // receives the dictation configuration of the home index
    Future<Unit> done;
    Api::apiHome().then(this, [done](const Result<ModelBannerList> &home) {
        if (!home.ok())
            LogUtils::e(QStringLiteral("拉取首页配置失败 ") + home.error() + QStringLiteral(" ") +
                        AppErrorHooks::stackTrace());
        // Completed after a failure as well, once the error is logged, so a caller that waits on
        // this future is released either way.
        done.complete(Unit{});
    });
    return done;
}

void AppBootstrap::dispose() {
    disconnect(&AppLifecycle::instance(), nullptr, this, nullptr);
    // The flag makes a second call harmless: the listener is removed once.
    if (listening_)
        WindowManager::instance().removeListener(this);
    listening_ = false;
}
