/*
 * Keeps one shared TLS configuration for the program and turns certificate errors into log lines.
 * The configuration is built from the build settings on first use, handed out by value, and
 * replaced by reload(); a caller that already took a copy keeps the old trust. Both watch()
 * overloads feed logFailure() from the sslErrors signal and only observe it, ignoring no error.
 */
#include "core/api/tls_trust.h"

#include "core/api/network_failure_text.h"
#include "core/config/build_settings.h"
#include "core/utils/log_utils.h"

#include <QFile>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QWebSocket>

namespace {
QSslConfiguration buildConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString caFile = BuildSettings::instance().extraCaFile;
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            LogUtils::w(QStringLiteral("[TLS] extra CA file has no certificate: %1").arg(caFile));
        // Adds to the authorities already in the configuration instead of replacing them. With an
        // unusable file the list is empty, so only the warning above is left and system trust
        // stays as it was.
        configuration.addCaCertificates(extra);
    }
    return configuration;
}

// Returned by reference so that reload() can assign over the stored object.
QSslConfiguration &cached() {
    static QSslConfiguration configuration = buildConfiguration();
    return configuration;
}

QString describe(const QStringList &parts) {
    return parts.join(QLatin1Char(','));
}
} // namespace

QSslConfiguration TlsTrust::configuration() {
    return cached();
}

void TlsTrust::reload() {
    cached() = buildConfiguration();
}

void TlsTrust::logFailure(const QString &host, int port, const QList<QSslError> &errors,
                          const LogStyle &style) {
    // Stays null when no error carries a certificate; issuer, subject and dates are then logged
    // empty.
    QSslCertificate certificate;
    for (const QSslError &error : errors) {
        if (!error.certificate().isNull()) {
            certificate = error.certificate();
            break;
        }
    }
    const QString issuer = describe(certificate.issuerInfo(QSslCertificate::CommonName));
    const QString subject = describe(certificate.subjectInfo(QSslCertificate::CommonName));
    const QString allow = style.withAllow ? QStringLiteral(" allow=false") : QString();
    // The certificate's texts go in together in the last arg() call, so a "%7" inside a subject is
    // not taken for a placeholder.
    LogUtils::w(QStringLiteral("%1 证书校验失败 host=%2:%3%4 issuer=%5 subject=%6 valid=%7~%8")
                    .arg(style.lead, host)
                    .arg(port)
                    .arg(allow, issuer, subject, certificate.effectiveDate().toString(Qt::ISODate),
                         certificate.expiryDate().toString(Qt::ISODate)));
}

void TlsTrust::watch(QNetworkReply *reply, const LogStyle &style) {
    // The reply is also the context object, so the connection ends with it and the captured
    // pointer cannot outlive it.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply, style](const QList<QSslError> &errors) {
                         const QUrl url = reply->url();
                         NetworkFailureText::markCertificateFailed(*reply);
                         // 443 is logged when the address names no port; port() alone would give
                         // -1.
                         logFailure(url.host(), url.port(443), errors, style);
                     });
}

void TlsTrust::watch(QWebSocket *socket, const LogStyle &style) {
    QObject::connect(socket, &QWebSocket::sslErrors, socket,
                     [socket, style](const QList<QSslError> &errors) {
                         const QUrl url = socket->requestUrl();
                         NetworkFailureText::markCertificateFailed(*socket);
                         logFailure(url.host(), url.port(443), errors, style);
                     });
}
