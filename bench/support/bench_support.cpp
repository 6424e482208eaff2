#include "bench_support.h"

#include "core/api/api.h"
#include "core/utils/system_ability.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace BenchSupport {

bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

quint16 startStandin(QProcess &process, const QString &buildDir, const QStringList &arguments,
                     int timeoutMs) {
    process.start(buildDir + QStringLiteral("/standin/norva_standin"), arguments);
    QDeadlineTimer deadline(timeoutMs);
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

bool signInDemo() {
    const Result<HttpResponse> captcha = await(Api::apiCaptcha());
    if (!captcha.ok())
        return false;
    const QVariantMap sms{{"phone", "13800138000"},
                          {"key", QString::fromUtf8(captcha->header("key"))},
                          {"code", "2468"}};
    if (!await(Api::apiSms(sms)).ok())
        return false;
    const Result<ModelUserInfo> login =
        await(Api::apiLogin({{"phone", "13800138000"}, {"phoneCode", "1357"}}));
    return login.ok() &&
           await(SystemAbility::saveLocalStorage(QStringLiteral("token"), login->token)).ok();
}

} // namespace BenchSupport
