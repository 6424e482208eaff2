#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

class QNetworkReply;
class QWebSocket;

// How a subsystem names its certificate failures in the log: the lead of the line ("[TLS]",
// "[TLS][SSE]", …) and whether " allow=false" follows the host.
struct TlsLogStyle {
    QString lead = QStringLiteral("[TLS]");
    bool withAllow = true;
};

// Certificate trust for every TLS connection of the program: the system's authorities plus,
// when the build settings name one, an extra CA file (the stand-in's test CA). Certificates are
// always validated; a failure is logged with host, issuer, subject and validity.
class TlsTrust {
public:
    static QSslConfiguration configuration();
    // Reloads the extra CA file (tests that switch trust).
    static void reload();

    using LogStyle = TlsLogStyle;

    // Writes the W line "[TLS] 证书校验失败 host=… allow=false issuer=… subject=… valid=…~…".
    static void logFailure(const QString &host, int port, const QList<QSslError> &errors,
                           const LogStyle &style = {});
    // Logs certificate failures of a reply or socket as they happen; the connection still fails.
    static void watch(QNetworkReply *reply, const LogStyle &style = {});
    static void watch(QWebSocket *socket, const LogStyle &style = {});
};
