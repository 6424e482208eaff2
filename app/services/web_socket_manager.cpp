/*
 * Keeps one WebSocket to a relay going across drops. connect() signs an address, opens a new
 * socket held in socket_ and returns a future; once the handshake is done the same socket also
 * becomes channel_, which is what sending, pings and the heartbeat use. Errors and drops meet in
 * handleDisconnect(), which tears the socket down and arms the reconnect timer, whose timeout
 * calls connect() again. The socket's handlers compare the captured socket with these members, so
 * a late signal from a replaced socket does nothing. close() ends the cycle and drops the
 * callbacks.
 */
#include "services/web_socket_manager.h"

#include "core/api/network_failure_text.h"
#include "core/api/tls_trust.h"
#include "core/api/url_query_text.h"
#include "core/json/json_reader.h"
#include "core/json/ordered_json.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"

#include <QCryptographicHash>
#include <QWebSocket>

WebSocketManager::WebSocketManager(QString socketAddress, QString phone,
                                   WebSocketManagerCallbacks callbacks, QObject *parent)
    : QObject(parent)
    , socketAddress_(std::move(socketAddress))
    , phone_(std::move(phone))
    , callbacks_(std::move(callbacks))
    , heartbeatTimer_(new ClockTimer(this))
    , pingTimer_(new ClockTimer(this))
    , reconnectTimer_(new ClockTimer(this)) {
    // One drop arms one attempt; if that fails too, handleDisconnect() picks the next, longer
    // delay.
    reconnectTimer_->setSingleShot(true);
    QObject::connect(heartbeatTimer_, &ClockTimer::timeout, this, [this] {
        if (!channel_)
            return;
        const QString heartbeat =
            QString::fromUtf8(OrderedJsonObject()
                                  .insert(QStringLiteral("tag"), QStringLiteral("alive"))
                                  .insert(QStringLiteral("value"), resolvedPhone_)
                                  .insert(QStringLiteral("to"), platform_ + version_)
                                  .toJson());
        if (channel_->sendTextMessage(heartbeat) < 0) {
            if (callbacks_.onError)
                callbacks_.onError(QStringLiteral("心跳发送失败"));
            // A failed send counts as a drop at once, without waiting for the socket to notice.
            // This clears channel_, so the handler must return here.
            handleDisconnect();
            return;
        }
        LogUtils::i(QStringLiteral("业务心跳 →") + heartbeat);
    });
    QObject::connect(pingTimer_, &ClockTimer::timeout, this, [this] {
        if (channel_)
            channel_->ping();
    });
    QObject::connect(reconnectTimer_, &ClockTimer::timeout, this, [this] {
        // The flag stays set from the drop until this moment, so nothing arriving during the wait
        // can arm a second retry.
        disconnecting_ = false;
        if (closedByUser_)
            return;
        LogUtils::e(
            QStringLiteral("socket意外断开=>closeCode=,closeReason= 重新链接->%1").arg(attempts_));
        connect();
    });
}

WebSocketManager::~WebSocketManager() {
    close();
}

QUrl WebSocketManager::signedAddress(const QString &socketAddress, const QString &phone,
                                     qint64 timeStamp, const QString &version) {
    const QString stamp = QString::number(timeStamp);
    // The digest covers stamp, phone, stamp: phone "555" at time 100 hashes "100555100". The
    // timeStamp parameter must carry the same text as the hashed one, hence the single string for
    // both.
    const QString sign = QString::fromLatin1(
        QCryptographicHash::hash((stamp + phone + stamp).toUtf8(), QCryptographicHash::Md5)
            .toHex());
    return urlWithQuery(socketAddress, {{QStringLiteral("phone"), phone},
                                        {QStringLiteral("timeStamp"), stamp},
                                        {QStringLiteral("version"), version},
                                        {QStringLiteral("sign"), sign},
                                        {QStringLiteral("platform"), QStringLiteral("windows")}});
}

QString WebSocketManager::resolvePhone() const {
    // A phone given to the constructor wins. Otherwise the stored user is read again for each
    // connection, so a reconnect picks up a changed login.
    if (!phone_.isEmpty())
        return phone_;
    const auto stored = SystemAbility::getLocalStorage<QString>(QStringLiteral("user"));
    if (!stored || stored->isEmpty())
        return {};
    const Result<QJsonObject> user = parseJsonObject(stored->toUtf8());
    if (!user.ok()) {
        LogUtils::e(QStringLiteral("socket读取手机号失败: ") + user.error());
        return {};
    }
    const QJsonValue phone =
        user->value(QStringLiteral("user")).toObject().value(QStringLiteral("phone"));
    // A missing or null phone quietly gives an empty text; a value of another type, such as a
    // number, is logged first.
    if (!phone.isString() && !phone.isUndefined() && !phone.isNull()) {
        LogUtils::e(QStringLiteral("socket读取手机号失败: user.phone 不是文本"));
        return {};
    }
    return phone.toString();
}

Future<Unit> WebSocketManager::connect() {
    closedByUser_ = false;
    // The old socket and a waiting retry go first, so that two connections never run side by side.
    // The attempt count is left alone: after ten failures a manual connect() gets one try until a
    // frame arrives.
    tearDown(true);
    disconnecting_ = false;

    resolvedPhone_ = resolvePhone();
    platform_ = QStringLiteral("windows");
    version_ = SystemAbility::packageInfo().version;
    const qint64 timeStamp = Clock::instance().now().toSecsSinceEpoch();
    const QUrl address = signedAddress(socketAddress_, resolvedPhone_, timeStamp, version_);

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setSslConfiguration(TlsTrust::configuration());
    // Both limits are needed, as one message may arrive in several frames. They stand at 1048576
    // bytes.
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    TlsTrust::watch(socket, {QStringLiteral("[TLS][WS]"), true});
    // Set before open(), because the handlers below ignore a socket that is not the current one.
    socket_ = socket;
    Future<Unit> opened;
    opening_ = opened;

    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] { onOpened(socket); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, socket](const QString &text) {
                         if (socket != channel_)
                             return;
                         // A received frame resets the count, not the handshake: a relay that
                         // accepts and then drops at once still uses up the attempts.
                         attempts_ = 0;
                         if (callbacks_.onMessage)
                             callbacks_.onMessage(text);
                     });
    QObject::connect(
        socket, &QWebSocket::binaryMessageReceived, this, [socket, this](const QByteArray &bytes) {
            if (socket == channel_)
                LogUtils::w(
                    QStringLiteral("遥控器收到二进制消息(%1 字节)，已忽略").arg(bytes.size()));
        });
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError error) {
                         if (socket != socket_)
                             return;
                         // The user reads the reason in words; the toolkit's text is logged.
                         LogUtils::w(QStringLiteral("socket连接失败 ") + socket->errorString());
                         if (callbacks_.onError)
                             callbacks_.onError(NetworkFailureText::reasonOf(*socket, error));
                         handleDisconnect();
                     });
    QObject::connect(socket, &QWebSocket::aboutToClose, this, [this, socket] {
        if (socket == socket_)
            logIfOversized(socket);
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket != socket_)
            return;
        if (socket == channel_)
            return handleDisconnect();
        // A connection that was refused reports its error only after this; it ends the attempt
        // itself, so that the user learns why.
        QMetaObject::invokeMethod(
            this,
            [this, socket] {
                // By now the error handler may have torn this socket down, or a new one may have
                // taken its place; the comparison then fails and the drop is not counted twice.
                if (socket == socket_)
                    handleDisconnect();
            },
            Qt::QueuedConnection);
    });

    LogUtils::i(QStringLiteral("socket连接 → ") + address.toString(QUrl::FullyEncoded));
    socket->open(address);
    return opened;
}

// Read when our side starts closing: the relay's answering close frame replaces the code.
void WebSocketManager::logIfOversized(QWebSocket *socket) {
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        LogUtils::e(QStringLiteral("遥控器消息超过 %1 字节，已拒绝并断开").arg(kMaxMessageBytes));
}

void WebSocketManager::onOpened(QWebSocket *socket) {
    if (socket != socket_)
        return;
    if (closedByUser_) {
        tearDown(true);
        return;
    }
    // Set before onConnected runs, so that the callback can already send.
    channel_ = socket;
    pingTimer_->start(kPingMs);
    if (callbacks_.onConnected)
        callbacks_.onConnected();
    startHeartbeat();
    opening_.complete(Unit{});
}

void WebSocketManager::startHeartbeat() {
    heartbeatTimer_->stop();
    heartbeatTimer_->start(kHeartbeatMs);
}

void WebSocketManager::send(const QString &text) {
    // Text sent while there is no open connection is dropped, not queued.
    if (!channel_)
        return;
    channel_->sendTextMessage(text);
    // The encrypted socket would hand the frame to the network only on the next pass of the
    // event loop, after whatever the sender paints next; a remote command goes out now.
    channel_->flush();
}

void WebSocketManager::handleDisconnect() {
    // One drop can show up as an error, a failed heartbeat and a disconnect; only the first is
    // reported and counted.
    if (disconnecting_)
        return;
    disconnecting_ = true;
    // Called before the teardown, so isOpen() still tells the callback whether the connection had
    // been established.
    if (callbacks_.onDisconnected)
        callbacks_.onDisconnected();
    tearDown(false);
    // A failed attempt completes the future as well. Whoever waits learns only that the attempt is
    // over and must ask isOpen() for the outcome.
    opening_.complete(Unit{});
    if (closedByUser_) {
        disconnecting_ = false;
        return;
    }
    if (attempts_ < kMaxAttempts) {
        // With no attempts so far 2 << 0 gives 2 s, after three 16 s, after four 32 s; after nine
        // the shift gives 1024, which is cut to 32.
        const int delaySeconds = std::clamp(2 << attempts_, 2, 32);
        attempts_ = std::min(attempts_ + 1, kMaxAttempts);
        reconnectTimer_->start(delaySeconds * 1000);
        return;
    }
    LogUtils::e(QStringLiteral("socket重连已达上限(10)，停止自动重连，等待用户手动重试"));
    disconnecting_ = false;
}

void WebSocketManager::tearDown(bool cancelReconnect) {
    heartbeatTimer_->stop();
    pingTimer_->stop();
    if (cancelReconnect)
        reconnectTimer_->stop();
    QWebSocket *socket = socket_;
    // Cleared before the socket is closed, so isOpen() is false and whatever the closing sets off
    // no longer matches a current socket.
    socket_ = nullptr;
    channel_ = nullptr;
    if (socket) {
        socket->disconnect(this);
        // Closing writes the closing frame, which needs an open connection under it.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->close(QWebSocketProtocol::CloseCodeNormal);
        else
            socket->abort();
        // Deleted later because the teardown can run inside one of this socket's own signals,
        // where deleting the sender directly would crash.
        socket->deleteLater();
    }
}

void WebSocketManager::close() {
    // Set ahead of the teardown so that no path from here arms another retry.
    closedByUser_ = true;
    attempts_ = 0;
    disconnecting_ = false;
    tearDown(true);
    opening_.complete(Unit{});
    // Dropped last. A close by the user is not reported through onDisconnected, and nothing
    // reaches the owner afterwards.
    callbacks_ = {};
}
