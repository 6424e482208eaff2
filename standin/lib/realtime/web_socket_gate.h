#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QUrl>
#include <QWebSocketServer>

#include <functional>

class QSslSocket;
class QWebSocket;

// One WSS endpoint. TLS is ended by a QSslServer; the opening handshake is then read without
// consuming it and checked before the connection goes to the WebSocket server, so a client that
// is refused gets a real HTTP status (401, 403, 404) as a real service would answer.
class WebSocketGate : public QObject {
    Q_OBJECT
public:
    struct Handshake {
        QUrl url;                              // path and query as the client sent them
        QHash<QByteArray, QByteArray> headers; // lower-case names
    };
    // 0 lets the client in; anything else is the HTTP status of the refusal.
    using Check = std::function<int(const Handshake &)>;

    WebSocketGate(QString path, Check check, const QSslConfiguration &tls,
                  QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return tcp_.serverPort(); }

Q_SIGNALS:
    // The socket belongs to the receiver from now on.
    void accepted(QWebSocket *socket, const QUrl &url);
    void refused(int status, const QUrl &url);

private:
    void onEncrypted();
    void inspect(QSslSocket *socket);
    void refuse(QSslSocket *socket, int status, const QUrl &url);

    QString path_;
    Check check_;
    QSslServer tcp_;
    QWebSocketServer webSockets_;
};
