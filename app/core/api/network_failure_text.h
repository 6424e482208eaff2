#pragma once

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>

class QWebSocket;

// The short reason in words that a user reads after a toast's own prefix when a connection
// fails ("主机未找到", "连接超时", …). The toolkit's error texts are written for developers
// ("QWebSocketPrivate::processHandshake: Unhandled http status code: 200 (OK).") and go to the
// log only, which the caller writes (some of them hold a signed address to redact).
namespace NetworkFailureText {
QString reason(QAbstractSocket::SocketError error);
QString reason(QNetworkReply::NetworkError error);

// The reason of an error a web socket reported (its error signal's code: the socket's own
// error() is not set for a refused upgrade), telling a refused upgrade and a certificate that
// did not verify (seen through TlsTrust::watch) apart from a refused connection.
QString reasonOf(const QWebSocket &socket, QAbstractSocket::SocketError reported);

// The reason of a finished reply's error, a certificate that did not verify included.
QString reasonOf(const QNetworkReply &reply);

// Marks a web socket or a reply whose peer certificate failed, so that its error reads as such.
void markCertificateFailed(QObject &connection);
} // namespace NetworkFailureText
