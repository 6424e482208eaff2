/*
 * Redirects the program's settings through NORVA_ environment variables and collects its log from
 * a temporary folder. Each change is written to the environment first and then picked up by
 * reloading the build settings and the TLS trust. Variable names are remembered so the destructor
 * can unset them and reload once more. The HTTPS server listens on loopback with a test
 * certificate.
 */
#include "realtime_fixture.h"

#include "core/api/tls_trust.h"
#include "core/config/build_settings.h"
#include "realtime/realtime_tls.h"
#include "services/write_log_service.h"

#include <QDir>
#include <QFile>
#include <QSslServer>

RealtimeEnvironment::RealtimeEnvironment() {
    WriteLogService::initAt(logDir_.path(), {});
    setSetting("EXTRA_CA_FILE",
               QDir(qEnvironmentVariable("NORVA_TEST_CA_DIR")).filePath(QStringLiteral("ca.pem")));
}

RealtimeEnvironment::~RealtimeEnvironment() {
    for (const QByteArray &name : setNames_)
        qunsetenv(name.constData());
    BuildSettings::reload();
    TlsTrust::reload();
}

void RealtimeEnvironment::setSetting(const char *name, const QString &value) {
    const QByteArray variable = QByteArray("NORVA_") + name;
    qputenv(variable.constData(), value.toUtf8());
    // A name set twice is listed twice, which does no harm because unsetting it again has no
    // effect.
    setNames_.append(variable);
    BuildSettings::reload();
    TlsTrust::reload();
}

QString RealtimeEnvironment::log() const {
    QString text;
    const QDir logs(QDir(logDir_.path()).filePath(QStringLiteral("logs")));
    for (const QString &name : logs.entryList(QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

TlsHttpServer::TlsHttpServer(const QString &certificate)
    : tcp(new QSslServer) {
    tcp->setSslConfiguration(RealtimeTls::serverConfiguration(certificate));
    // Port 0 lets the system choose a free port, so hostAndPort is meaningful only after this
    // call. bind needs a server that is already listening, and takes ownership of it.
    tcp->listen(QHostAddress::LocalHost, 0);
    http.bind(tcp);
}

QString TlsHttpServer::hostAndPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(tcp->serverPort());
}
