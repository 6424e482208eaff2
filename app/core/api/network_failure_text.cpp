/*
 * Turns socket and reply error codes into short texts for the user. The two reason() overloads map
 * codes alone. The reasonOf() overloads first look for the mark that markCertificateFailed() left
 * on the connection, then fall back to the code. The mark must therefore be set before the reason
 * is asked for.
 */
#include "core/api/network_failure_text.h"

#include <QWebSocket>

namespace {
// Name of a dynamic property, shared by the writer and both readers. A property that was never set
// reads as false, so unmarked connections need no preparation.
constexpr char kCertificateFailed[] = "norvaCertificateFailed";

QString unknownReason() {
    return QStringLiteral("网络异常");
}
} // namespace

// Related codes share one text: the six proxy errors all read "代理服务器连接失败".
QString NetworkFailureText::reason(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("主机未找到");
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("服务器关闭了连接");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("连接超时");
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return QStringLiteral("网络不可用");
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QStringLiteral("安全连接失败");
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QStringLiteral("代理服务器连接失败");
    // Codes not listed above get the general text, so the user never sees an empty reason.
    default:
        return unknownReason();
    }
}

// Mirrors the socket overload where the codes match, so keep the wording of both in step. NoError
// has no case and would read "网络异常"; ask only about a reply that failed.
QString NetworkFailureText::reason(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("主机未找到");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器关闭了连接");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接超时");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接失败");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("网络不可用");
    // Qt gives this code to any aborted reply. StreamingReply aborts on its own time-outs too, and
    // so checks its time-out flag before it asks here.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("请求已取消");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("代理服务器连接失败");
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("服务器响应无效");
    // A 404 from StreamingReply does not get this far: it reports "HTTP 404" from the status
    // first. The case serves replies that are judged by their error code.
    case QNetworkReply::ContentNotFoundError:
        return QStringLiteral("请求地址不存在");
    case QNetworkReply::InternalServerError:
    case QNetworkReply::ServiceUnavailableError:
        return QStringLiteral("服务器暂时不可用");
    default:
        return unknownReason();
    }
}

QString NetworkFailureText::reasonOf(const QWebSocket &socket,
                                     QAbstractSocket::SocketError reported) {
    // Checked before the code, which cannot say that it was the certificate that failed.
    if (socket.property(kCertificateFailed).toBool())
        return QStringLiteral("证书校验失败");
    // A refused upgrade reached the server; only the toolkit's text tells it apart from a
    // connection that nothing accepted.
    if (socket.errorString().contains(QLatin1String("processHandshake")))
        return QStringLiteral("服务器拒绝了连接");
    // Uses the code from the error signal, not socket.error(), which is not set for a refused
    // upgrade.
    return reason(reported);
}

QString NetworkFailureText::reasonOf(const QNetworkReply &reply) {
    if (reply.property(kCertificateFailed).toBool())
        return QStringLiteral("证书校验失败");
    return reason(reply.error());
}

// Takes a QObject because a property can be set on a web socket and on a reply alike.
void NetworkFailureText::markCertificateFailed(QObject &connection) {
    connection.setProperty(kCertificateFailed, true);
}
