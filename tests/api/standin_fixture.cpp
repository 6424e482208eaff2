/*
 * Starts a local API server and a local OCR server, then points the program at them through
 * environment variables and makes the clients reload. If either server fails to start, its message
 * stays in error_ and the constructor returns before any variable is set, so a test has to check
 * started() before using the rest. The remaining methods give tests a signed-in user, the recorded
 * requests and the collected log.
 */
#include "standin_fixture.h"

#include "core/api/dio_manager.h"
#include "core/api/request_interceptors.h"
#include "core/api/tls_trust.h"
#include "core/config/build_settings.h"
#include "core/utils/system_ability.h"
#include "services/write_log_service.h"
#include "test_support.h"

#include <QDir>
#include <QUuid>

QString StandinFixture::decipherKey() {
    return QStringLiteral("k123456789ab");
}

QString StandinFixture::caDir() {
    return qEnvironmentVariable("NORVA_TEST_CA_DIR");
}

// Environment changes reach the clients through this reload, so tests that alter a NORVA_ variable
// later call it again.
void StandinFixture::applySettings() {
    BuildSettings::reload();
    TlsTrust::reload();
    DioManager::getInstance().resetForTests();
    DioManagerThird::getInstance().resetForTests();
    RequestInterceptors::resetForTests();
}

StandinFixture::StandinFixture()
    : folders_(std::make_unique<TestFolders>()) {
    SystemAbility::resetForTests();
    WriteLogService::initAt(folders_->path(), {});
    if (!api_.start(
            {caDir(), {}, 0, {{QStringLiteral("appid"), QStringLiteral("app1")}}, decipherKey()},
            &error_))
        return;
    if (!ocr_.start({caDir(), QStringLiteral("nrv0test"), 0}, &error_))
        return;
    // The servers pick free ports, so the real numbers are known only after both starts succeeded.
    qputenv("NORVA_API_HOST", QByteArray("127.0.0.1:") + QByteArray::number(api_.port()));
    qputenv("NORVA_EXTRA_CA_FILE", (caDir() + QStringLiteral("/ca.pem")).toUtf8());
    qputenv("NORVA_OCR_UPLOAD_URL", ocr_.uploadUrl().toUtf8());
    qputenv("NORVA_OCR_APP_ID", "nrv0test");
    applySettings();
}

StandinFixture::~StandinFixture() {
    SystemAbility::resetForTests();
    drainEvents();
}

QString StandinFixture::signInDemo() {
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    // The token is written straight into the server's table for user 1, then saved locally, so
    // both sides agree without an SMS login.
    api_.db().exec(QStringLiteral("INSERT INTO tokens (token, user_id, device_id, device_name) "
                                  "VALUES (?, 1, 'pc-1', 'Desk')"),
                   {token});
    waitFor(SystemAbility::saveLocalStorage(QStringLiteral("token"), token));
    return token;
}

QList<StandinRequestRecord> StandinFixture::requestsTo(const QString &path) const {
    QList<StandinRequestRecord> found;
    for (const StandinRequestRecord &record : api_.requests())
        if (record.path == path)
            found.append(record);
    return found;
}

QString StandinFixture::log() const {
    QString text;
    const QDir logs(folders_->file(QStringLiteral("logs")));
    for (const QString &name : logs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}
