#include "main/app.h"

#include "core/router/app_router.h"
#include "core/utils/toast_layer.h"
#include "features/login_page/login_page.h"
#include "main/app_bootstrap.h"
#include "main/app_state_objects.h"
#include "main/app_theme.h"
#include "main/interim_shell_frame.h"
#include "provider/provider_scope.h"

#include <QGuiApplication>
#include <QLocale>
#include <QVBoxLayout>

App::App(QWidget *parent)
    : QWidget(parent)
    , scope_(new ProviderScope(this)) {
    setObjectName(QStringLiteral("app"));
    ProviderScope::setApplicationScope(scope_);
    AppStateObjects::provide(*scope_);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(title));
    AppTheme::setSystemTextScale(AppTheme::systemTextScaleFromScreen());
    AppTheme::apply(this);

    appRouter().setPageBuilder(QStringLiteral("/login"),
                               [](const RouteState &) -> QWidget * { return new LoginPage({}); });
    appRouter().setShellBuilder(
        [](Navigator *inner) -> QWidget * { return new InterimShellFrame(inner); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = appRouter().buildRootNavigator(nullptr);
    bootstrap_ = new AppBootstrap(navigator_, this);
    layout->addWidget(bootstrap_);
    ToastLayer::instance().setHost(this);
}

App::~App() {
    if (ToastLayer::instance().host() == this)
        ToastLayer::instance().setHost(nullptr);
}
