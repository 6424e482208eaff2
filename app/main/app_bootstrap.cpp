#include "main/app_bootstrap.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "main/app_error_hooks.h"
#include "main/app_state_objects.h"

#include <QEvent>
#include <QVBoxLayout>

AppBootstrap::AppBootstrap(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , child_(child) {
    setObjectName(QStringLiteral("appBootstrap"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    WindowManager::instance().addListener(this);
    listening_ = true;
}

bool AppBootstrap::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::Polish:
        didChangeDependencies();
        break;
    case QEvent::Paint:
        if (waitingForFrame_) {
            waitingForFrame_ = false;
            // After the whole frame, children included, has been drawn.
            QMetaObject::invokeMethod(this, &AppBootstrap::afterFirstFrame, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void AppBootstrap::didChangeDependencies() {
    if (bootstrapped_)
        return;
    bootstrapped_ = true;
    waitingForFrame_ = true;
}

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
    Future<Unit> done;
    Api::apiHome().then(this, [done](const Result<ModelBannerList> &home) {
        if (!home.ok())
            LogUtils::e(QStringLiteral("拉取首页配置失败 ") + home.error() + QStringLiteral(" ") +
                        AppErrorHooks::stackTrace());
        done.complete(Unit{});
    });
    return done;
}

void AppBootstrap::dispose() {
    disconnect(&AppLifecycle::instance(), nullptr, this, nullptr);
    if (listening_)
        WindowManager::instance().removeListener(this);
    listening_ = false;
}
