/*
 * Runs the service facade against a complete local stand rather than scripted routes, and follows
 * data from an API call to the place where it ends up: stream callbacks, controller signals or the
 * dictation client. Each test starts its own stand first. Two of them make the same kind of call
 * before and after signing in, to show what depends on the session.
 */
#include "core/api/api.h"
#include "core/api/api_bot.h"
#include "core/config/build_settings.h"
#include "models/asr_config.h"
#include "realtime_stand.h"
#include "services/service_socket_xun_fei.h"
#include "test_support.h"

// The real-time clients through the service facade, against the stand-in API and the bundle
// the stand-in program starts beside it.
class TestRealtimeWithApi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without a session the call itself still succeeds; the refusal arrives through onError,
    // followed by onDone.
    void streamsLinesForASignedInUser() {
        RealtimeStand stack;
        QVERIFY(stack.start());
        QObject context;
        QStringList calls;
        InteractionSseCallbacks callbacks;
        // The context and the list are declared before the callbacks and live until the test ends,
        // as the lambdas refer to the list.
        callbacks.context = &context;
        callbacks.onStart = [&](const QString &t) { calls << QStringLiteral("start:") + t; };
        callbacks.onMessage = [&](const QString &t) { calls << QStringLiteral("message:") + t; };
        callbacks.onError = [&](const QString &t) { calls << QStringLiteral("error:") + t; };
        callbacks.onDone = [&] { calls << QStringLiteral("done"); };

        QVERIFY(waitFor(Api::apiInteractionChat(std::nullopt, 1, callbacks)).ok());
        QCOMPARE(calls, (QStringList{QStringLiteral("error:请先登录"), QStringLiteral("done")}));

        // The same callbacks serve both calls, so the old entries must go before first() is
        // checked.
        calls.clear();
        stack.fixture.signInDemo();
        QVERIFY(waitFor(Api::apiInteractionChatByType(std::nullopt, QStringLiteral("主播几岁"),
                                                      callbacks, QStringLiteral("1")))
                    .ok());
        QCOMPARE(calls.first(), QStringLiteral("start:收到：主播几岁"));
        QCOMPARE(calls.last(), QStringLiteral("done"));
        const auto seen = stack.services->sse().requests().last();
        QCOMPARE(seen.path, QStringLiteral("/api/interaction/chatByType"));
        QCOMPARE(seen.query.queryItemValue(QStringLiteral("type")), QStringLiteral("1"));
    }

    // Unlike the interaction stream, the bot call reports a missing session in its own result and
    // emits no event.
    void asksTheBotWithTheServicesToken() {
        RealtimeStand stack;
        QVERIFY(stack.start());
        SSEEventController controller;
        QStringList names;
        connect(&controller, &SSEEventController::added, this,
                [&](const SSEEvent &e) { names << e.event; });
        // Holds a plain pointer to the controller, which therefore has to outlive both calls made
        // with this request.
        const ApiBotRequest request{QStringLiteral("7391"), QStringLiteral("问候"), &controller,
                                    QStringLiteral("000")};
        QVERIFY(!waitFor(ApiBot::apiAi(request)).ok()); // no token without signing in
        QVERIFY(names.isEmpty());

        stack.fixture.signInDemo();
        const auto asked = waitFor(ApiBot::apiAi(request));
        QVERIFY2(asked.ok(), qPrintable(asked.error()));
        QCOMPARE(names.first(), QStringLiteral("conversation.chat.created"));
        QCOMPARE(names.last(), QStringLiteral("conversation.chat.completed"));
    }

    void homeIndexReachesTheDictationClient() {
        RealtimeStand stack;
        QVERIFY(stack.start());
        // The key has to be in the environment before the reload, so that the settings are read
        // again with it present.
        qputenv("NORVA_DECIPHER_KEY", StandinFixture::decipherKey().toUtf8());
        BuildSettings::reload();
        auto &client = ServiceSocketXunFei::instance();
        // The client is a shared instance; a known wrong value proves that the home call has
        // replaced it. The check follows without polling, so the value must be set by the time the
        // call finishes.
        client.appId = QStringLiteral("before");
        QVERIFY(waitFor(Api::apiHome()).ok());
        QCOMPARE(client.appId, QStringLiteral("app1")); // deciphered from the home index
        qunsetenv("NORVA_DECIPHER_KEY");
    }
};

QTEST_MAIN(TestRealtimeWithApi)
#include "tst_realtime_with_api.moc"
