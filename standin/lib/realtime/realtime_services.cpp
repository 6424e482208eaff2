#include "realtime/realtime_services.h"

RealtimeServices::RealtimeServices(RealtimeServicesOptions options, QObject *parent)
    : QObject(parent)
    , options_(std::move(options))
    , bot_(std::make_unique<ChatBotServer>(options_.botToken, options_.tls))
    , relay_(std::make_unique<RemoteRelayServer>(options_.tls))
    , dictation_(std::make_unique<DictationServer>(options_.dictation, options_.tls)) {
    if (options_.tokenCheck)
        sse_.setTokenCheck(options_.tokenCheck);
}

bool RealtimeServices::start(QHttpServer &apiServer) {
    sse_.install(apiServer);
    const QHostAddress local = QHostAddress::LocalHost;
    return bot_->listen(local, options_.botPort) && relay_->listen(local, options_.relayPort) &&
           dictation_->listen(local, options_.dictationPort);
}

QStringList RealtimeServices::addressLines() const {
    const auto host = [](quint16 port) { return QStringLiteral("127.0.0.1:%1").arg(port); };
    return {
        QStringLiteral("chat bot     https://%1/v3/chat  (NORVA_BOT_HOST=%1)")
            .arg(host(bot_->port())),
        QStringLiteral("relay        wss://%1/socket     (NORVA_RELAY_HOST=%1)")
            .arg(host(relay_->port())),
        QStringLiteral("dictation    wss://%1/v2/iat     (NORVA_DICTATION_HOST=%1)")
            .arg(host(dictation_->port())),
    };
}
