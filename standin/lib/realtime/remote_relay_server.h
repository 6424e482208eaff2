#pragma once

#include "realtime/web_socket_gate.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QUrlQuery>

class QWebSocket;

// The remote-control relay on "/socket" (WSS). A client opens it with the query phone,
// timeStamp, version, sign and platform; the sign must be the lower-case MD5 of
// timeStamp + phone + timeStamp, or the handshake is refused with 401. Every client first gets
// {"type":"connect"}; a command from one client goes, as {"type":"message","code":1,"data":…},
// to the other clients of the phone named in its "to" (or, when "to" is empty, of its own phone).
// "alive" heartbeats are counted and not relayed. Tests drive the phone's side through
// phoneSend, sendRaw and dropAll.
class RemoteRelayServer : public QObject {
    Q_OBJECT
public:
    explicit RemoteRelayServer(const QSslConfiguration &tls, QObject *parent = nullptr);
    ~RemoteRelayServer() override;

    bool listen(const QHostAddress &address, quint16 port = 0);
    quint16 port() const { return gate_.port(); }

    // The scripted phone: a command from the phone to every desktop of that phone.
    void phoneSend(const QString &phone, const QJsonObject &data);
    // Any frame, as it is, to every client of the phone (bad input tests).
    void sendRaw(const QString &phone, const QByteArray &frame);
    // A relay message with a failure code (4001: signed in elsewhere).
    void sendFailure(const QString &phone, int code, const QString &msg);
    // Breaks every connection, as a relay restart would.
    void dropAll();

    int clientCount(const QString &phone) const;

Q_SIGNALS:
    void clientConnected(const QString &phone, const QUrlQuery &query);
    void clientGone(const QString &phone);
    void commandReceived(const QString &phone, const QJsonObject &command);
    // Every text frame from a client, as it was sent.
    void textReceived(const QString &phone, const QString &text);
    void heartbeatReceived(const QString &phone, const QJsonObject &heartbeat);
    void handshakeRefused(int status);

private:
    struct Client {
        QWebSocket *socket;
        QString phone;
        bool controller = false;
    };

    void onAccepted(QWebSocket *socket, const QUrl &url);
    void onText(QWebSocket *socket, const QString &text);
    void deliver(const QString &phone, const QJsonObject &data, const QWebSocket *except);

    WebSocketGate gate_;
    QList<Client> clients_;
};
