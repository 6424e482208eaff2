/*
 * Relays JSON commands between WebSocket clients grouped by phone. The gate runs checkSign on each
 * handshake; onAccepted then records the socket in clients_, and onText finds it there for every
 * frame, settles its role and hands the command to deliver. The scripted side (phoneSend, sendRaw,
 * sendFailure) writes to the same list, so a client can be reached from onAccepted until its
 * disconnected signal.
 */
#include "realtime/remote_relay_server.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QWebSocket>

namespace {
// For timeStamp "17" and phone "5" the hashed text is "17517".
QString expectedSign(const QString &timeStamp, const QString &phone) {
    return QString::fromLatin1(
        QCryptographicHash::hash((timeStamp + phone + timeStamp).toUtf8(), QCryptographicHash::Md5)
            .toHex());
}

// A missing key gives 400 before the sign is looked at; version and platform need only be present.
// The phone is hashed fully decoded, so a client that sends "%2B86" must have signed "+86".
int checkSign(const WebSocketGate::Handshake &handshake) {
    const QUrlQuery query(handshake.url);
    for (const char *key : {"phone", "timeStamp", "version", "sign", "platform"})
        if (!query.hasQueryItem(QString::fromLatin1(key)))
            return 400;
    const QString timeStamp = query.queryItemValue(QStringLiteral("timeStamp"));
    const QString phone = query.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded);
    return query.queryItemValue(QStringLiteral("sign")) == expectedSign(timeStamp, phone) ? 0 : 401;
}

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

RemoteRelayServer::RemoteRelayServer(const QSslConfiguration &tls, QObject *parent)
    : QObject(parent)
    , gate_(QStringLiteral("/socket"), checkSign, tls) {
    connect(&gate_, &WebSocketGate::accepted, this, &RemoteRelayServer::onAccepted);
    connect(&gate_, &WebSocketGate::refused, this,
            [this](int status) { Q_EMIT handshakeRefused(status); });
}

RemoteRelayServer::~RemoteRelayServer() {
    // Emptying the list and cutting the signals first keeps the disconnected handler from editing
    // clients_ or emitting clientGone while this object is being destroyed.
    const auto clients = std::exchange(clients_, {});
    for (const Client &client : clients) {
        client.socket->disconnect(this);
        delete client.socket;
    }
}

bool RemoteRelayServer::listen(const QHostAddress &address, quint16 port) {
    return gate_.listen(address, port);
}

void RemoteRelayServer::onAccepted(QWebSocket *socket, const QUrl &url) {
    const QUrlQuery query(url);
    const QString phone = query.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded);
    socket->setParent(this);
    clients_.append({socket, phone});
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { onText(socket, text); });
    // The phone is captured by value because the list entry is already gone when clientGone is
    // emitted. The socket is still emitting its own signal here, hence deleteLater.
    connect(socket, &QWebSocket::disconnected, this, [this, socket, phone] {
        clients_.removeIf([socket](const Client &client) { return client.socket == socket; });
        socket->deleteLater();
        Q_EMIT clientGone(phone);
    });
    // Sent before clientConnected is emitted, so anything a slot sends in answer arrives after the
    // greeting.
    socket->sendTextMessage(
        compact({{"type", "connect"}, {"code", 1}, {"msg", QStringLiteral("连接成功")}}));
    Q_EMIT clientConnected(phone, query);
}

void RemoteRelayServer::onText(QWebSocket *socket, const QString &text) {
    auto client = std::find_if(clients_.begin(), clients_.end(),
                               [socket](const Client &c) { return c.socket == socket; });
    if (client == clients_.end())
        return;
    Q_EMIT textReceived(client->phone, text);
    // Text that is not a JSON object becomes an empty object, which has no tag and is relayed with
    // nothing but its "from".
    const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString tag = command.value(QStringLiteral("tag")).toString();
    if (tag == QLatin1String("alive")) {
        Q_EMIT heartbeatReceived(client->phone, command);
        return;
    }
    // The role lasts for the rest of the connection. It is set before "from" is worked out, so
    // init_control itself already goes out as "control".
    if (tag == QLatin1String("init_control"))
        client->controller = true;
    // Copied before the signal, since a slot that changes clients_ (through dropAll, say) may
    // invalidate the iterator.
    const QString phone = client->phone;
    const bool controller = client->controller;
    Q_EMIT commandReceived(phone, command);
    // A "from" sent by the client is overwritten; the connection's role decides.
    QJsonObject data = command;
    data.insert(QStringLiteral("from"),
                controller ? QStringLiteral("control") : QStringLiteral("controled"));
    const QString to = command.value(QStringLiteral("to")).toString();
    deliver(to.isEmpty() ? phone : to, data, socket);
}

// The sender is skipped by socket, not by phone, so two clients of one phone hear each other. A
// null except reaches them all.
void RemoteRelayServer::deliver(const QString &phone, const QJsonObject &data,
                                const QWebSocket *except) {
    const QString frame = compact({{"type", "message"}, {"code", 1}, {"msg", ""}, {"data", data}});
    for (const Client &client : std::as_const(clients_))
        if (client.phone == phone && client.socket != except)
            client.socket->sendTextMessage(frame);
}

void RemoteRelayServer::phoneSend(const QString &phone, const QJsonObject &data) {
    QJsonObject withSender = data;
    if (!withSender.contains(QStringLiteral("from")))
        withSender.insert(QStringLiteral("from"), QStringLiteral("phone"));
    deliver(phone, withSender, nullptr);
}

void RemoteRelayServer::sendRaw(const QString &phone, const QByteArray &frame) {
    for (const Client &client : std::as_const(clients_))
        if (client.phone == phone)
            client.socket->sendTextMessage(QString::fromUtf8(frame));
}

void RemoteRelayServer::sendFailure(const QString &phone, int code, const QString &msg) {
    sendRaw(phone, compact({{"type", "message"}, {"code", code}, {"msg", msg}}).toUtf8());
}

void RemoteRelayServer::dropAll() {
    // Works on a copy, because abort can run the disconnected handler, which removes entries from
    // clients_.
    const auto clients = clients_;
    for (const Client &client : clients)
        client.socket->abort();
}

int RemoteRelayServer::clientCount(const QString &phone) const {
    return int(std::count_if(clients_.cbegin(), clients_.cend(),
                             [&](const Client &c) { return c.phone == phone; }));
}
