/*
 * Accepts TLS connections, examines the HTTP upgrade request and passes on only those whose path
 * and check are right. onEncrypted ties each socket to inspect, which runs again as data arrives
 * until the whole head is there, then either refuses or hands the socket to webSockets_. Upgraded
 * sockets come back through newConnection and leave as accepted. webSockets_ is non-secure because
 * tcp_ has already ended TLS.
 */
#include "realtime/web_socket_gate.h"

#include <QSslSocket>
#include <QWebSocket>

namespace {
constexpr qint64 kMaxHandshakeBytes = 16 * 1024;

// A status from the check that is not listed here is sent with "Bad Request" as its reason.
QByteArray reasonOf(int status) {
    switch (status) {
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Bad Request";
    }
}
} // namespace

WebSocketGate::WebSocketGate(QString path, Check check, const QSslConfiguration &tls,
                             QObject *parent)
    : QObject(parent)
    , path_(std::move(path))
    , check_(std::move(check))
    , webSockets_(QStringLiteral("norva stand-in"), QWebSocketServer::NonSecureMode) {
    tcp_.setSslConfiguration(tls);
    connect(&tcp_, &QSslServer::pendingConnectionAvailable, this, &WebSocketGate::onEncrypted);
    connect(&webSockets_, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = webSockets_.nextPendingConnection())
            Q_EMIT accepted(socket, socket->requestUrl());
    });
}

bool WebSocketGate::listen(const QHostAddress &address, quint16 port) {
    return tcp_.listen(address, port);
}

void WebSocketGate::onEncrypted() {
    while (QTcpSocket *next = tcp_.nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(next);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { inspect(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Data that came before the connect above may bring no further readyRead, so it is looked
        // at right away.
        if (socket->bytesAvailable() > 0)
            inspect(socket);
    }
}

void WebSocketGate::inspect(QSslSocket *socket) {
    // peek leaves the bytes in place, because the WebSocket server must read the same handshake
    // itself. The extra byte tells a full buffer from an oversized one: 16,384 bytes without a
    // blank line still wait, 16,385 get 431.
    const QByteArray head = socket->peek(kMaxHandshakeBytes + 1);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxHandshakeBytes)
            refuse(socket, 431, {});
        return; // wait for the rest of the handshake
    }
    const QList<QByteArray> lines = head.left(end).split('\n');
    // Trimming removes the "\r" left by splitting at "\n"; a valid line has three parts, as in
    // "GET /socket HTTP/1.1".
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine.at(0) != "GET") {
        refuse(socket, 400, {});
        return;
    }
    Handshake handshake;
    handshake.url = QUrl::fromEncoded(requestLine.at(1), QUrl::StrictMode);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // Skips lines without a name. A repeated header keeps its last value.
        if (colon > 0)
            handshake.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                     lines.at(i).mid(colon + 1).trimmed());
    }
    if (handshake.url.path() != path_) {
        refuse(socket, 404, handshake.url);
        return;
    }
    if (const int status = check_(handshake); status != 0) {
        refuse(socket, status, handshake.url);
        return;
    }
    // Both must go before the handover: inspect would otherwise run on WebSocket frames, and
    // deleteLater would compete with the socket's new owner.
    disconnect(socket, &QSslSocket::readyRead, this, nullptr);
    disconnect(socket, &QSslSocket::disconnected, socket, nullptr);
    webSockets_.handleConnection(socket);
}

void WebSocketGate::refuse(QSslSocket *socket, int status, const QUrl &url) {
    // Stops later bytes from causing a second refusal. The disconnected connection stays, so the
    // socket is deleted once the reply is out and the connection has closed.
    disconnect(socket, &QSslSocket::readyRead, this, nullptr);
    socket->readAll();
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    Q_EMIT refused(status, url);
}
