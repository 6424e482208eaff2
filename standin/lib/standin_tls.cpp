/*
 * Builds the TLS settings of a server from a PEM certificate chain and an RSA key that share a
 * base name in one folder.
 */
#include "standin_tls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

// On failure the result is a default-constructed configuration and *error is written, so error
// must not be null.
QSslConfiguration StandinTls::serverConfiguration(const QString &certDir, QString *error,
                                                  const QString &name) {
    const QList<QSslCertificate> chain =
        QSslCertificate::fromPath(certDir + QLatin1Char('/') + name + QStringLiteral(".pem"));
    QFile keyFile(certDir + QLatin1Char('/') + name + QStringLiteral(".key"));
    // A missing or unreadable certificate gives an empty chain, so both files share this message.
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the certificate or key %1 in %2").arg(name, certDir);
        return {};
    }
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) {
        *error = QStringLiteral("the key %1.key is not an RSA PEM key").arg(name);
        return {};
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    return configuration;
}
