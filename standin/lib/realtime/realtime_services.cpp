/*
 * Owns the chat bot, relay and dictation servers and the interaction routes, and starts them
 * together on the loopback interface. The routes go onto the caller's API server, while the three
 * servers listen on ports of their own. addressLines() reads those ports back, so call it after
 * start().
 */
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
    // Stops at the first server that cannot listen; those after it are not started.
    return bot_->listen(local, options_.botPort) && relay_->listen(local, options_.relayPort) &&
           dictation_->listen(local, options_.dictationPort);
}

QStringList RealtimeServices::addressLines() const {
    const auto line = [](const char *name, quint16 port, const QString &url) {
        // The URL's own "%1" is filled before the outer text takes it in.
        return QStringLiteral("service=%1 port=%2 url=%3").arg(QLatin1String(name)).arg(port).arg(url.arg(port));
    };
    return {
        line("bot", bot_->port(), QStringLiteral("https://127.0.0.1:%1/v3/chat")),
        line("relay", relay_->port(), QStringLiteral("wss://127.0.0.1:%1/socket")),
        line("dictation", dictation_->port(), QStringLiteral("wss://127.0.0.1:%1/v2/iat")),
    };
}
