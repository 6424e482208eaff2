/*
 * Prepares a benchmark process and drives asynchronous work from straight-line code. Settings
 * travel through environment variables, so they have to be set before their readers look at them;
 * useStandin therefore reloads its consumers after changing them. startStandin yields the port
 * that useStandin takes, and signInDemo then calls the API through await, which turns the event
 * loop in waitUntil.
 */
#include "bench_support.h"

#include "core/api/api.h"
#include "core/api/dio_manager.h"
#include "core/api/tls_trust.h"
#include "core/config/build_settings.h"
#include "core/utils/system_ability.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>

namespace BenchSupport {

void useHome(const QString &home) {
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
}

QString buildDir() {
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // Asked once more, so a condition met by the last batch of events counts even if the deadline
    // has passed.
    return done();
}

quint16 startStandin(QProcess &process, const QString &buildDir, const QStringList &arguments,
                     int timeoutMs) {
    process.start(buildDir + QStringLiteral("/standin/norva_standin"), arguments);
    QDeadlineTimer deadline(timeoutMs);
    QByteArray output;
    static const QRegularExpression api(QStringLiteral("service=api port=(\\d+)"));
    // A process that fails to start or exits early ends the wait without using up the timeout.
    while (!deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        // Collected over all reads, because the announcement can arrive in pieces.
        output += process.readAllStandardOutput();
        if (output.contains("NORVA_STANDIN ready"))
            return quint16(api.match(QString::fromUtf8(output)).captured(1).toUInt());
    }
    return 0;
}

void useStandin(quint16 apiPort) {
    qputenv("NORVA_API_HOST", QByteArray("127.0.0.1:") + QByteArray::number(apiPort));
    qputenv("NORVA_EXTRA_CA_FILE", QByteArray(NORVA_TEST_CA_DIR) + "/ca.pem");
    BuildSettings::reload();
    TlsTrust::reload();
    DioManager::getInstance().resetForTests();
}

bool signInDemo() {
    const Result<HttpResponse> captcha = await(Api::apiCaptcha());
    if (!captcha.ok())
        return false;
    // The captcha's key comes in a response header and goes back with the SMS request.
    const QVariantMap sms{{"phone", "13800138000"},
                          {"key", QString::fromUtf8(captcha->header("key"))},
                          {"code", "2468"}};
    if (!await(Api::apiSms(sms)).ok())
        return false;
    const Result<ModelUserInfo> login =
        await(Api::apiLogin({{"phone", "13800138000"}, {"phoneCode", "1357"}}));
    // The && keeps login->token from being read after a failed login.
    return login.ok() &&
           await(SystemAbility::saveLocalStorage(QStringLiteral("token"), login->token)).ok();
}

} // namespace BenchSupport
