#include "login_fixture.h"

#include "core/api/dio_manager.h"
#include "core/api/request_interceptors.h"
#include "core/api/tls_trust.h"
#include "core/config/build_settings.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "test_support.h"

#include <QDir>
#include <QTcpServer>
#include <QUrlQuery>

LoginFixture::LoginFixture()
    : folders_(std::make_unique<TestFolders>())
    , api_(std::make_unique<StandinApiServer>()) {
    StandinApiServer::Options options;
    options.certDir = qEnvironmentVariable("NORVA_TEST_CA_DIR");
    QString error;
    if (!api_->start(options, &error)) {
        qWarning("stand-in did not start: %s", qPrintable(error));
        // A null api_ is how started() reports the failure; the tests check it before they use
        // anything else here.
        api_.reset();
        return;
    }
    qputenv("NORVA_API_HOST", QStringLiteral("127.0.0.1:%1").arg(api_->port()).toUtf8());
    qputenv("NORVA_EXTRA_CA_FILE",
            QDir(options.certDir).filePath(QStringLiteral("ca.pem")).toUtf8());
    BuildSettings::reload();
    TlsTrust::reload();
    SystemAbility::resetForTests();
    RequestInterceptors::resetForTests();
    DioManager::getInstance().resetForTests();
    connect(&ToastLayer::instance(), &ToastLayer::toastShown, this,
            [this](const QString &text) { toasts_.append(text); });
}

LoginFixture::~LoginFixture() {
    SystemAbility::resetForTests();
    if (api_)
        stopService();
    api_.reset();
}

void LoginFixture::stopService() {
    for (QTcpServer *server : api_->httpServer().servers())
        server->close();
    // Open connections would outlive the closed port: the program is pointed at a port where
    // nothing listens, as when the network is gone.
    QTcpServer probe;
    // With no port given the system picks a free one; closing the probe frees it again, and only
    // its number is kept.
    probe.listen(QHostAddress::LocalHost);
    const quint16 deadPort = probe.serverPort();
    probe.close();
    qputenv("NORVA_API_HOST", QStringLiteral("127.0.0.1:%1").arg(deadPort).toUtf8());
    BuildSettings::reload();
    DioManager::getInstance().resetForTests();
}

int LoginFixture::requestCount(const QString &path) const {
    int count = 0;
    for (const StandinRequestRecord &record : api_->requests())
        count += record.path == path;
    return count;
}

QString LoginFixture::lastQueryValue(const QString &path, const QString &key) const {
    QString value;
    // The loop runs to the end, so the latest request to the path decides; with none the result is
    // empty.
    for (const StandinRequestRecord &record : api_->requests())
        if (record.path == path)
            value = QUrlQuery(record.query).queryItemValue(key, QUrl::FullyDecoded);
    return value;
}

QString LoginFixture::storedToken() const {
    return SystemAbility::getLocalStorage<QString>(QStringLiteral("token")).value_or(QString());
}
