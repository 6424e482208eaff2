#pragma once

#include "realtime/chat_bot_server.h"
#include "realtime/dictation_server.h"
#include "realtime/interaction_sse_routes.h"
#include "realtime/remote_relay_server.h"

#include <QSslConfiguration>
#include <QStringList>

#include <functional>
#include <memory>

class QHttpServer;

struct RealtimeServicesOptions {
    QSslConfiguration tls;      // the stand-in's server certificate
    QString botToken;           // what the API's token endpoint hands out for the chat bot
    DictationAccount dictation; // the account the dictation service accepts (decipher it first)
    quint16 botPort = 0;        // 0: a free port
    quint16 relayPort = 0;
    quint16 dictationPort = 0;
    // The API's check of the "token" header for the event streams; none serves everyone.
    std::function<bool(const QByteArray &token)> tokenCheck;
};

// Every real-time protocol of the stand-in in one place: the event streams on the API server,
// and the chat bot, the remote-control relay and the dictation service on ports of their own
// (all on 127.0.0.1).
class RealtimeServices : public QObject {
    Q_OBJECT
public:
    explicit RealtimeServices(RealtimeServicesOptions options, QObject *parent = nullptr);

    // Installs the event streams on the API server and starts the other three; false when a
    // port cannot be taken.
    bool start(QHttpServer &apiServer);
    // One announcement per service: "service=<name> port=<port> url=<address>", for bot, relay
    // and dictation (the program's NORVA_BOT_HOST, NORVA_RELAY_HOST and NORVA_DICTATION_HOST
    // are "127.0.0.1:<port>").
    QStringList addressLines() const;

    InteractionSseRoutes &sse() { return sse_; }
    ChatBotServer &bot() { return *bot_; }
    RemoteRelayServer &relay() { return *relay_; }
    DictationServer &dictation() { return *dictation_; }

private:
    RealtimeServicesOptions options_;
    InteractionSseRoutes sse_;
    std::unique_ptr<ChatBotServer> bot_;
    std::unique_ptr<RemoteRelayServer> relay_;
    std::unique_ptr<DictationServer> dictation_;
};
