/*
 * Builds a server's TLS settings from a PEM certificate chain and an RSA key that share one base
 * name in a folder. If the chain is empty or the key file cannot be opened, it warns and returns
 * Qt's default configuration, so the caller sees no error, only settings without this certificate.
 */
#include "realtime/realtime_tls.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

QSslConfiguration RealtimeTls::serverConfiguration(const QString &name, const QString &folder) {
    const QDir dir(folder.isEmpty() ? qEnvironmentVariable("NORVA_TEST_CA_DIR") : folder);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> chain =
        QSslCertificate::fromPath(dir.filePath(name + QStringLiteral(".pem")));
    QFile keyFile(dir.filePath(name + QStringLiteral(".key")));
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        qWarning("stand-in: no TLS certificate %s in %s", qPrintable(name), qPrintable(dir.path()));
        return configuration;
    }
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    configuration.setPeerVerifyMode(
        QSslSocket::VerifyNone); // clients are not asked for certificates
    return configuration;
}
