/*
 * Tests the remote control channel against a relay running in the same process over TLS: the
 * signed address, the heartbeat, commands in both directions, the reconnect delays and the
 * refusals. Network traffic runs in real time while heartbeats and delays follow a manual clock.
 * The tests therefore wait with QTRY macros for a network event, then advance the clock, then wait
 * for the next event. Advancing before the event has been seen could leave a delay that starts
 * later still running.
 */
#include "core/utils/manual_clock.h"
#include "core/utils/system_ability.h"
#include "realtime/realtime_tls.h"
#include "realtime/remote_relay_server.h"
#include "realtime_fixture.h"
#include "services/web_socket_manager.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {
const QString kPhone = QStringLiteral("13800001111");

// A manager on a relay, with what its callbacks saw.
struct Desk : QObject {
    QStringList events;
    QStringList messages;
    // Declared last and thus destroyed first, while the lists its callbacks write to still exist.
    std::unique_ptr<WebSocketManager> manager;

    explicit Desk(quint16 port, const QString &phone = kPhone) {
        WebSocketManagerCallbacks callbacks;
        callbacks.onMessage = [this](const QString &text) { messages << text; };
        callbacks.onConnected = [this] { events << QStringLiteral("connected"); };
        callbacks.onDisconnected = [this] { events << QStringLiteral("disconnected"); };
        callbacks.onError = [this](const QString &error) { events << QStringLiteral("error"); };
        manager = std::make_unique<WebSocketManager>(
            QStringLiteral("wss://127.0.0.1:%1/socket").arg(port), phone, callbacks);
    }
    int count(const QString &event) const { return int(events.count(event)); }
};

// Text that is not a JSON object gives an empty object, so a later comparison fails instead of
// crashing.
QJsonObject parsed(const QString &text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}
} // namespace

class TestRemoteChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The signature is the MD5 hex of time stamp, phone and time stamp joined. The whole address
    // is compared, which fixes the order of the parameters as well.
    void signsTheAddress() {
        const QUrl url = WebSocketManager::signedAddress(
            QStringLiteral("wss://relay.test/socket"), kPhone, 1772528400, QStringLiteral("6.8.1"));
        const QString stamp = QStringLiteral("1772528400");
        const QString sign = QString::fromLatin1(
            QCryptographicHash::hash((stamp + kPhone + stamp).toUtf8(), QCryptographicHash::Md5)
                .toHex());
        QCOMPARE(
            url.toString(QUrl::FullyEncoded),
            QStringLiteral("wss://relay.test/"
                           "socket?phone=13800001111&timeStamp=1772528400&version=6.8.1&sign=") +
                sign + QStringLiteral("&platform=windows"));
        // With an empty phone only the two stamps remain: 7 gives the hash of "77".
        const QUrl anonymous =
            WebSocketManager::signedAddress(QStringLiteral("wss://relay.test/socket"), {}, 7, {});
        QCOMPARE(
            QUrlQuery(anonymous).queryItemValue(QStringLiteral("sign")),
            QString::fromLatin1(QCryptographicHash::hash("77", QCryptographicHash::Md5).toHex()));
    }

    void connectsBeatsAndCarriesCommandsBothWays() {
        TestFolders folders;
        RealtimeEnvironment env;
        ManualClockScope clock;
        RemoteRelayServer relay(RealtimeTls::serverConfiguration());
        QVERIFY(relay.listen(QHostAddress::LocalHost));
        // The spies are set up before connecting, so that no early signal is missed.
        QSignalSpy heartbeats(&relay, &RemoteRelayServer::heartbeatReceived);
        QSignalSpy commands(&relay, &RemoteRelayServer::commandReceived);
        Desk desk(relay.port());
        QVERIFY(waitFor(desk.manager->connect()).ok());
        QCOMPARE(desk.events, QStringList{QStringLiteral("connected")});
        // The relay greets each new client with a connect frame, which counts as the first message
        // in this and the later tests.
        QTRY_COMPARE(desk.messages.size(), 1);
        QCOMPARE(parsed(desk.messages.first()).value("type").toString(), QStringLiteral("connect"));

        clock.clock().advance(WebSocketManager::kHeartbeatMs);
        QTRY_COMPARE(heartbeats.size(), 1);
        const QJsonObject beat = heartbeats.first().at(1).toJsonObject();
        QCOMPARE(beat.value("value").toString(), kPhone);
        QCOMPARE(beat.value("to").toString(),
                 QStringLiteral("windows") + SystemAbility::packageInfo().version);
        QVERIFY(env.log().contains(QStringLiteral("业务心跳 →{\"tag\":\"alive\"")));

        desk.manager->send(QStringLiteral(
            R"({"tag":"play","value":"","to":"13800001111","localMode":null,"isMemory":true})"));
        QTRY_COMPARE(commands.size(), 1);
        QCOMPARE(commands.first().at(1).toJsonObject().value("tag").toString(),
                 QStringLiteral("play"));

        // A phone's command arrives wrapped: the relay puts it under "data", so the tag is read
        // one level deeper than in the frames the desk sends.
        relay.phoneSend(kPhone, {{"tag", "pause"}, {"value", ""}});
        QTRY_COMPARE(desk.messages.size(), 2);
        QCOMPARE(parsed(desk.messages.last()).value("data").toObject().value("tag").toString(),
                 QStringLiteral("pause"));
    }

    void reconnectsWithGrowingDelayUpToTheLimit() {
        TestFolders folders;
        RealtimeEnvironment env;
        ManualClockScope clock;
        // Takes a port that was free a moment ago by listening and closing again.
        quint16 port;
        {
            RemoteRelayServer probe(RealtimeTls::serverConfiguration());
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.port();
        } // nothing listens there now: every attempt fails
        Desk desk(port);
        waitFor(desk.manager->connect());
        QTRY_COMPARE(desk.count(QStringLiteral("disconnected")), 1);
        // The delay doubles from 2 seconds and stays at 32. Ten retries after the first attempt
        // make 11 disconnects in all.
        const QList<int> delays = {2, 4, 8, 16, 32, 32, 32, 32, 32, 32};
        for (int i = 0; i < delays.size(); ++i) {
            // Stops one millisecond short to prove that the retry does not come early; the last
            // millisecond then sets it off. In the first round that is 1999 ms with the count
            // still at 1, then 2000 ms and the count at 2.
            clock.clock().advance(delays[i] * 1000 - 1);
            drainEvents();
            QCOMPARE(desk.count(QStringLiteral("disconnected")), i + 1); // not yet
            clock.clock().advance(1);
            QTRY_COMPARE(desk.count(QStringLiteral("disconnected")), i + 2);
            // The counter is one ahead of the retries because the first failure counts too: 2
            // after the first retry, 10 after the ninth, and still 10 after the tenth.
            QCOMPARE(desk.manager->attempts(), std::min(i + 2, WebSocketManager::kMaxAttempts));
        }
        QTRY_VERIFY(env.log().contains(
            QStringLiteral("socket重连已达上限(10)，停止自动重连，等待用户手动重试")));
        // Ten minutes is far beyond the longest delay, so a retry left over would show. The timer
        // count confirms that nothing is waiting.
        clock.clock().advance(600000);
        drainEvents();
        QCOMPARE(desk.count(QStringLiteral("disconnected")), 11);
        QCOMPARE(clock.clock().pendingTimers(), 0);
    }

    // Grows the delay with one failed retry, lets the relay return, and then shows that the next
    // drop is followed by the short 2 second delay again.
    void frameAfterReconnectResetsTheDelay() {
        TestFolders folders;
        RealtimeEnvironment env;
        ManualClockScope clock;
        auto relay = std::make_unique<RemoteRelayServer>(RealtimeTls::serverConfiguration());
        QVERIFY(relay->listen(QHostAddress::LocalHost));
        const quint16 port = relay->port();
        Desk desk(port);
        QVERIFY(waitFor(desk.manager->connect()).ok());
        relay.reset(); // the relay goes away
        QTRY_COMPARE(desk.count(QStringLiteral("disconnected")), 1);
        clock.clock().advance(2000);
        QTRY_COMPARE(desk.count(QStringLiteral("disconnected")), 2);
        QCOMPARE(desk.manager->attempts(), 2);

        relay = std::make_unique<RemoteRelayServer>(RealtimeTls::serverConfiguration());
        // Has to be the same port, as the manager keeps the address it was built with.
        QVERIFY(relay->listen(QHostAddress::LocalHost, port)); // and comes back
        clock.clock().advance(4000);
        QTRY_COMPARE(desk.count(QStringLiteral("connected")), 2);
        // The wait matters: a drop before the frame has arrived would leave the counter raised,
        // and the 2 second advance below would be too short.
        QTRY_COMPARE(desk.manager->attempts(), 0); // its connect frame arrived
        relay->dropAll();
        QTRY_COMPARE(desk.count(QStringLiteral("disconnected")), 3);
        clock.clock().advance(2000);
        QTRY_COMPARE(desk.count(QStringLiteral("connected")), 3);
    }

    void oversizedMessageIsRefused() {
        TestFolders folders;
        RealtimeEnvironment env;
        ManualClockScope clock;
        RemoteRelayServer relay(RealtimeTls::serverConfiguration());
        QVERIFY(relay.listen(QHostAddress::LocalHost));
        Desk desk(relay.port());
        QVERIFY(waitFor(desk.manager->connect()).ok());
        QTRY_COMPARE(desk.messages.size(), 1);
        // Ten times the limit of 1048576 bytes named in the log.
        relay.sendRaw(kPhone, QByteArray(10 * 1024 * 1024, 'x'));
        // Sending this much over TLS takes real time that the manual clock does not shorten, hence
        // the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(desk.count(QStringLiteral("disconnected")), 1, 15000);
        QCOMPARE(desk.messages.size(), 1);
        QTRY_VERIFY(
            env.log().contains(QStringLiteral("遥控器消息超过 1048576 字节，已拒绝并断开")));
        clock.clock().advance(2000); // and it comes back
        QTRY_COMPARE(desk.count(QStringLiteral("connected")), 2);
    }

    // The first row fails in the TLS handshake. The second has a good certificate but a wrong
    // path, so only the WebSocket handshake is refused and just the connection attempt is looked
    // for in the log.
    void refusedHandshakesFail_data() {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("logged");
        QTest::newRow("untrusted-certificate") << "rogue-server"
                                               << "wss://127.0.0.1:%1/socket"
                                               << "W: [TLS][WS] 证书校验失败 host=127.0.0.1:";
        QTest::newRow("wrong-path") << "server"
                                    << "wss://127.0.0.1:%1/other"
                                    << "socket连接 → wss://127.0.0.1:";
    }
    void refusedHandshakesFail() {
        QFETCH(QString, certificate);
        QFETCH(QString, address);
        QFETCH(QString, logged);
        TestFolders folders;
        RealtimeEnvironment env;
        ManualClockScope clock;
        RemoteRelayServer relay(RealtimeTls::serverConfiguration(certificate));
        QVERIFY(relay.listen(QHostAddress::LocalHost));
        // Comes before the manager so that it outlives the callbacks that refer to it.
        QStringList events;
        WebSocketManagerCallbacks callbacks;
        callbacks.onConnected = [&] { events << QStringLiteral("connected"); };
        callbacks.onError = [&](const QString &) { events << QStringLiteral("error"); };
        WebSocketManager manager(address.arg(relay.port()), kPhone, callbacks);
        waitFor(manager.connect());
        QTRY_VERIFY(events.contains(QStringLiteral("error")));
        QVERIFY(!events.contains(QStringLiteral("connected")));
        QCOMPARE(relay.clientCount(kPhone), 0);
        QVERIFY2(env.log().contains(logged), qPrintable(env.log()));
    }

    void closeStopsReconnecting() {
        TestFolders folders;
        RealtimeEnvironment env;
        ManualClockScope clock;
        RemoteRelayServer relay(RealtimeTls::serverConfiguration());
        QVERIFY(relay.listen(QHostAddress::LocalHost));
        Desk desk(relay.port());
        QVERIFY(waitFor(desk.manager->connect()).ok());
        relay.dropAll();
        QTRY_COMPARE(desk.count(QStringLiteral("disconnected")), 1);
        // Called while the retry after the drop is still pending, because the manual clock has not
        // moved since.
        desk.manager->close();
        // Longer than the longest delay of 32 seconds, so any retry still planned would have run.
        clock.clock().advance(60000);
        drainEvents();
        QCOMPARE(desk.count(QStringLiteral("connected")), 1);
        QCOMPARE(relay.clientCount(kPhone), 0);
        desk.manager->send(QStringLiteral("{}")); // dropped without a channel
    }
};

QTEST_GUILESS_MAIN(TestRemoteChannel)
#include "tst_remote_channel.moc"
