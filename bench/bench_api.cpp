// Requests per second of apiWordList against the stand-in service, one request at a time, so
// every request travels over the one kept-alive TLS connection.
#include "core/api/api.h"
#include "core/api/dio_manager.h"
#include "core/api/tls_trust.h"
#include "core/config/build_settings.h"
#include "core/utils/system_ability.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {
template <typename T> Result<T> await(const Future<T> &future) {
    QDeadlineTimer deadline(30000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return future.isFinished() ? future.result() : Result<T>::failure(QStringLiteral("timed out"));
}

quint16 startStandin(QProcess &process, const QString &buildDir) {
    process.start(buildDir + QStringLiteral("/standin/norva_standin"), {});
    QDeadlineTimer deadline(15000);
    QByteArray output;
    static const QRegularExpression api(QStringLiteral("service=api port=(\\d+)"));
    while (!deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
        if (output.contains("NORVA_STANDIN ready"))
            return quint16(api.match(QString::fromUtf8(output)).captured(1).toUInt());
    }
    return 0;
}

bool signIn() {
    const Result<HttpResponse> captcha = await(Api::apiCaptcha());
    if (!captcha.ok())
        return false;
    const QVariantMap sms{{"phone", "13800138000"},
                          {"key", QString::fromUtf8(captcha->header("key"))},
                          {"code", "2468"}};
    if (!await(Api::apiSms(sms)).ok())
        return false;
    const Result<ModelUserInfo> login =
        await(Api::apiLogin({{"phone", "13800138000"}, {"phoneCode", "135790"}}));
    return login.ok() &&
           await(SystemAbility::saveLocalStorage(QStringLiteral("token"), login->token)).ok();
}
} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString buildDir =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
    const int requests = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;

    QProcess standin;
    const quint16 port = startStandin(standin, buildDir);
    if (port == 0) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    qputenv("NORVA_API_HOST", QByteArray("127.0.0.1:") + QByteArray::number(port));
    qputenv("NORVA_EXTRA_CA_FILE", (buildDir + QStringLiteral("/test-ca/ca.pem")).toUtf8());
    BuildSettings::reload();
    TlsTrust::reload();
    DioManager::getInstance().resetForTests();
    if (!signIn()) {
        std::fprintf(stderr, "sign-in against the stand-in failed\n");
        return 1;
    }
    for (int i = 0; i < 50; ++i) // warm-up: the connection and its TLS session exist from here on
        await(Api::apiWordList(1, 10, std::nullopt, std::nullopt));

    QElapsedTimer elapsed;
    elapsed.start();
    int failures = 0;
    for (int i = 0; i < requests; ++i)
        if (!await(Api::apiWordList(1 + i % 2, 10, std::nullopt, std::nullopt)).ok())
            ++failures;
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    std::printf("apiWordList: %d requests in %.3f s = %.0f requests/s (%.3f ms each, %d failed), "
                "one at a time over one kept-alive TLS connection\n",
                requests, seconds, requests / seconds, seconds * 1000.0 / requests, failures);
    standin.terminate();
    standin.waitForFinished(5000);
    return failures == 0 ? 0 : 1;
}
