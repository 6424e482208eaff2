/*
 * Starts the bundle of realtime services on a local TLS server, checks the addresses it reports,
 * and then makes a chat request without a stored token. The settings must point at the server
 * before the request is made.
 */
#include "core/api/interaction_sse_client.h"
#include "realtime/realtime_services.h"
#include "realtime/realtime_tls.h"
#include "realtime_fixture.h"
#include "test_support.h"

// The bundle the stand-in program starts: every service answers on the port it reports.
class TestStandinServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsEveryService() {
        TestFolders folders;
        RealtimeEnvironment env;
        TlsHttpServer api;
        RealtimeServicesOptions options;
        options.tls = RealtimeTls::serverConfiguration();
        options.botToken = QStringLiteral("t");
        options.tokenCheck = [](const QByteArray &token) { return token == "good"; };
        RealtimeServices services(options);
        QVERIFY(services.start(api.http));
        const QStringList lines = services.addressLines();
        // The order of the lines counts as well as their number: the relay is the second of three.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1), QStringLiteral("service=relay port=%1 url=wss://127.0.0.1:%1/socket")
                                  .arg(services.relay().port()));

        env.setSetting("API_HOST", api.hostAndPort());
        QStringList calls;
        QObject context;
        InteractionSseCallbacks callbacks;
        callbacks.context = &context;
        callbacks.onError = [&](const QString &t) { calls << t; };
        callbacks.onDone = [&] { calls << QStringLiteral("done"); };
        // Waiting here also keeps the locals alive, since the callbacks write to calls by
        // reference. The fetch ends ok although it reports an error: the failure goes through
        // onError, followed by onDone.
        QVERIFY(waitFor(InteractionSseClient::fetch(
                            {std::nullopt, QStringLiteral("/api/interaction/chat"), {}, callbacks}))
                    .ok());
        QCOMPARE(calls, (QStringList{QStringLiteral("请先登录"),
                                     QStringLiteral("done")})); // no token stored
    }
};

QTEST_GUILESS_MAIN(TestStandinServices)
#include "tst_standin_services.moc"
