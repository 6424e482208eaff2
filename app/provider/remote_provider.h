#pragma once

#include "models/model_command_remote.h"
#include "services/web_socket_manager.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>

// The remote-control channel for the whole program: owns the socket to the relay, tells its
// listeners whether it is connected, sends commands and hands on what the relay delivers: the
// relay's connect message, and commands that passed the checks (unknown tags, wrong types and
// malformed settings never get past this object).
class RemoteProvider : public QObject {
    Q_OBJECT
public:
    explicit RemoteProvider(QObject *parent = nullptr);
    ~RemoteProvider() override;

    // Connects unless already connected; an empty phone means the cached user's.
    void init(const QString &phone = {});
    // A null `to` is sent as JSON null. Nothing is sent without a socket.
    void sendMessage(const QString &tag, const QString &to, const QJsonValue &value,
                     bool isMemory = true);
    void close();
    // Only tells the listeners (the console's speech following was switched).
    void updateRemoteRecord(bool on);

    bool connected() const { return connected_; }
    WebSocketManager *manager() const { return manager_; }

Q_SIGNALS:
    void changed();
    // The relay's connect message: the socket is up and greeted.
    void connectReceived();
    // A delivered, checked command.
    void commandReceived(const ModelCommandRemote &command);

private:
    void _handleMessage(const QString &text);
    // A "message" whose code is not 1: its msg as a toast, or the signed-in-elsewhere dialog.
    bool refusedByTheRelay(const QJsonObject &message);
    void handleDelivered(const QJsonObject &message);
    void signedInElsewhere(const QString &msg);
    void setConnected(bool connected);

    QPointer<WebSocketManager> manager_;
    bool connected_ = false;
};
