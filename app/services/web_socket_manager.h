#pragma once

#include "core/async/future.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class ClockTimer;
#include <QWebSocket>

struct WebSocketManagerCallbacks {
    std::function<void(const QString &text)> onMessage;
    std::function<void()> onConnected;
    std::function<void()> onDisconnected;
    std::function<void(const QString &error)> onError;
};

// The remote-control socket: opens the signed connection to the relay, keeps it alive with
// pings and an application heartbeat, and after a drop reconnects with a growing delay
// (2, 4, 8, 16, 32, 32 … s), at most ten times without a frame received in between.
class WebSocketManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 10;
    static constexpr int kHeartbeatMs = 30000;
    static constexpr int kPingMs = 15000;
    // A relay message larger than this is refused: the connection is closed and logged.
    static constexpr qint64 kMaxMessageBytes = 1 << 20;

    WebSocketManager(QString socketAddress, QString phone, WebSocketManagerCallbacks callbacks,
                     QObject *parent = nullptr);
    ~WebSocketManager() override;

    // Never fails: failures go to the error callback and the reconnection.
    Future<Unit> connect();
    void send(const QString &text);
    // Closes for good: no reconnection follows.
    void close();

    int attempts() const { return attempts_; }
    bool isOpen() const { return channel_ != nullptr; }

    // The signed address for a phone at a time (Unix seconds).
    static QUrl signedAddress(const QString &socketAddress, const QString &phone, qint64 timeStamp,
                              const QString &version);

private:
    QString resolvePhone() const;
    void logIfOversized(QWebSocket *socket);
    void onOpened(QWebSocket *socket);
    void startHeartbeat();
    void handleDisconnect();
    void tearDown(bool cancelReconnect);

    QString socketAddress_;
    QString phone_;
    QString resolvedPhone_;
    QString platform_;
    QString version_;
    WebSocketManagerCallbacks callbacks_;
    QPointer<QWebSocket> socket_;  // present while connecting or connected
    QPointer<QWebSocket> channel_; // present while connected
    ClockTimer *heartbeatTimer_;
    ClockTimer *pingTimer_;
    ClockTimer *reconnectTimer_;
    Future<Unit> opening_;
    bool closedByUser_ = false;
    bool disconnecting_ = false;
    int attempts_ = 0;
};
