#include "realtime_stand.h"

#include "core/api/tls_trust.h"
#include "core/config/build_settings.h"
#include "realtime/realtime_tls.h"
#include "services/service_socket_xun_fei.h"

bool RealtimeStand::start() {
    if (!fixture.started())
        return false;
    RealtimeServicesOptions options;
    options.tls = RealtimeTls::serverConfiguration();
    options.botToken = fixture.api().botToken();
    options.dictation = kTestDictationAccount;
    // The callback holds this, so the stand must not move or be destroyed while the services can
    // still check tokens.
    options.tokenCheck = [this](const QByteArray &token) {
        return fixture.api().tokenValid(token);
    };
    services = std::make_unique<RealtimeServices>(options);
    if (!services->start(fixture.api().httpServer()))
        return false;
    qputenv("NORVA_BOT_HOST",
            QByteArray("127.0.0.1:") + QByteArray::number(services->bot().port()));
    BuildSettings::reload();
    TlsTrust::reload();
    ServiceSocketXunFei &client = ServiceSocketXunFei::instance();
    // The client is a singleton, so a connection left from earlier use is closed before its
    // address changes.
    client.close();
    client.host = QStringLiteral("127.0.0.1:%1").arg(services->dictation().port());
    client.url = QStringLiteral("wss://") + client.host + QStringLiteral("/v2/iat");
    client.apiKey = kTestDictationAccount.apiKey;
    client.apiSecret = kTestDictationAccount.apiSecret;
    client.appId = kTestDictationAccount.appId;
    return true;
}

bool RealtimeStand::startSignedIn() {
    if (!start())
        return false;
    fixture.signInDemo();
    return true;
}

RealtimeStand::~RealtimeStand() {
    ServiceSocketXunFei::instance().close();
    qunsetenv("NORVA_BOT_HOST");
}
