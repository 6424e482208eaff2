#include "main/app_main.h"

#include "core/platform/process_launcher.h"
#include "core/utils/log_utils.h"
#include "core/window/window_manager.h"
#include "main/app.h"
#include "main/app_error_hooks.h"
#include "services/sherpa_service.h"
#include "services/write_log_service.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace {
void mountApp(QWidget *rootView) {
    auto *app = new App(rootView);
    // Relies on the layout that AppMain::main gives the root view before the chain starts.
    rootView->layout()->addWidget(app);
    app->show();
}

void startupBody(QPointer<QWidget> rootView) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        LogUtils::f(QStringLiteral("没有界面应用对象, 无法启动"));
        return;
    }
    ProcessLauncher::installFromEnvironment();
    WriteLogService::init().then(rootView, [rootView](const Result<Unit> &) {
        AppErrorHooks::runGuarded([rootView] {
            AppErrorHooks::installToolkitHook();
            AppErrorHooks::installPlatformHook();
            WindowManager::instance().ensureInitialized(rootView);
            AppMain::prepareWindow();
            SherpaService::instance().init().then(
                rootView, [rootView](const Result<QString> &init) {
                    AppErrorHooks::runGuarded([rootView, init] {
                        if (!init.ok())
                            LogUtils::e(QStringLiteral("语音引擎初始化失败 ") + init.error());
                        mountApp(rootView);
                    });
                });
        });
    });
}
} // namespace

void AppMain::main(QWidget *rootView) {
    auto *layout = new QVBoxLayout(rootView);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<QWidget> view(rootView);
    AppErrorHooks::runGuarded([view] { startupBody(view); });
}

void AppMain::prepareWindow() {
    WindowOptions options;
    options.hiddenTitleBar = true;
    options.size = QSize(1200, 800);
    options.center = true;
    options.minimumSize = QSize(1000, 700);
    options.transparentBackground = true;
    options.skipTaskbar = false;
    options.title = QString();
    WindowManager &manager = WindowManager::instance();
    // The reference captured here is to the shared instance and not to a local object, so it is
    // still valid when the callback runs later.
    manager.waitUntilReadyToShow(options, [&manager] {
        manager.show();
        manager.focus();
    });
}
