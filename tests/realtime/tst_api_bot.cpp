/*
 * Checks the bot client at three depths: one event block, a byte stream cut into blocks, and whole
 * chats against a server on loopback TLS. The chat cases depend on an order of setup: the server
 * listens first, because only then is its port known, and BOT_HOST is set from that port before
 * the call. Events arrive through a controller that the test owns and the client only fills. A
 * collector connected to it keeps them, so the tests compare them once the call has finished.
 */
#include "core/api/api_bot.h"
#include "realtime/chat_bot_server.h"
#include "realtime/realtime_tls.h"
#include "realtime_fixture.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace {
const QString kToken = QStringLiteral("coze-token-1");

// Both lists grow by one for each event, so names.at(i) and data.at(i) belong together.
struct Collected : QObject {
    SSEEventController controller;
    QStringList names;
    QList<QJsonObject> data;
    Collected() {
        connect(&controller, &SSEEventController::added, this, [this](const SSEEvent &e) {
            names << e.event;
            data << e.data;
        });
    }
};

// Feeds the stream in pieces of chunkSize bytes; the last piece may be shorter, as mid() stops at
// the end. finish() has to come after the last feed, since it hands out a block that no blank line
// has closed.
QStringList blocksOf(const QByteArray &stream, int chunkSize) {
    ApiBotBlockReader reader;
    QStringList blocks;
    for (int i = 0; i < stream.size(); i += chunkSize)
        blocks += reader.feed(stream.mid(i, chunkSize)).value();
    return blocks + reader.finish().value();
}
} // namespace

class TestApiBot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesBlocks_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("event-and-data")
            << "event:conversation.message.delta\ndata:{\"content\":\"你\"}"
            << "conversation.message.delta" << QByteArray(R"({"content":"你"})");
        // Neither line is valid JSON by itself, so the data lines have to be joined before they
        // are parsed.
        QTest::newRow("object-over-two-data-lines") << "event: x\ndata: {\"a\":1,\ndata: \"b\":2}"
                                                    << "x" << QByteArray(R"({"a":1,"b":2})");
        QTest::newRow("no-event-line") << "data:{}"
                                       << "unknown" << QByteArray("{}");
        QTest::newRow("crlf-and-later-event-wins") << "event:a\r\nevent:b\r\ndata:{}\r\nid:7"
                                                   << "b" << QByteArray("{}");
    }
    void parsesBlocks() {
        QFETCH(QString, block);
        QFETCH(QString, event);
        QFETCH(QByteArray, data);
        const auto parsed = ApiBot::_parseEvent(block);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error()));
        QCOMPARE(parsed->event, event);
        // Compact output drops the whitespace of the stream, so only the content counts.
        QCOMPARE(QJsonDocument(parsed->data).toJson(QJsonDocument::Compact), data);
    }

    void refusesDataThatIsNoObject() {
        // The data is valid JSON, but a string and no object. The error has to carry the whole raw
        // block after the reason.
        const auto parsed = ApiBot::_parseEvent(QStringLiteral("event:done\ndata:\"[DONE]\""));
        QVERIFY(!parsed.ok());
        QVERIFY(parsed.error().startsWith(QStringLiteral("SSE数据解析失败: ")));
        QVERIFY(parsed.error().endsWith(QStringLiteral("\n原始数据: event:done\ndata:\"[DONE]\"")));
    }

    void cutsBlocksWhereverTheNetworkSplits_data() {
        QTest::addColumn<int>("chunkSize");
        // 4096 is more than the stream holds, so it goes in with one feed. One byte per feed also
        // parts each \r from its \n and splits the three-byte characters.
        QTest::newRow("one-chunk") << 4096;
        QTest::newRow("seven-bytes") << 7;
        QTest::newRow("one-byte") << 1;
    }
    void cutsBlocksWhereverTheNetworkSplits() {
        QFETCH(int, chunkSize);
        // Block a ends with an LF blank line and block b with a CRLF one, which comes out as LF.
        // The two further line ends give no empty block, and c has no blank line, so it comes from
        // finish().
        const QByteArray stream =
            "event:a\ndata:{\"t\":\"直播\"}\n\nevent:b\r\ndata:{}\r\n\r\n\n\nevent:c\ndata:{}";
        QCOMPARE(blocksOf(stream, chunkSize),
                 (QStringList{"event:a\ndata:{\"t\":\"直播\"}", "event:b\ndata:{}",
                              "event:c\ndata:{}"}));
    }

    void malformedUtf8FailsTheStream() {
        ApiBotBlockReader reader;
        QVERIFY(reader.feed("event:a\ndata:{\"t\":\"\xe7\x9b").ok()); // half a character waits
        // 0x28 is an ASCII "(", while the missing third byte would have to lie in 0x80 to 0xBF.
        QVERIFY(!reader.feed("\x28\"}\n\n").ok());                    // and is not completed
        ApiBotBlockReader cutOff;
        // Block a is complete and the cut character may still be continued, so feed() succeeds.
        // Only finish() knows that no more bytes will come.
        QVERIFY(cutOff.feed("event:a\ndata:{}\n\nevent:b\ndata:{\"t\":\"\xe7\x9b").ok());
        QVERIFY(!cutOff.finish().ok()); // the stream ended inside a character
    }

    void streamsTheChat() {
        TestFolders folders;
        RealtimeEnvironment env;
        ChatBotServer server(kToken, RealtimeTls::serverConfiguration());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        env.setSetting("BOT_HOST", QStringLiteral("127.0.0.1:%1").arg(server.port()));
        QSignalSpy requests(&server, &ChatBotServer::chatRequested);
        Collected events;
        const auto result =
            waitFor(ApiBot::_chat(kToken, {QStringLiteral("7391"), QStringLiteral("怎么感谢观众"),
                                           &events.controller, QStringLiteral("13800001111")}));
        QVERIFY2(result.ok(), qPrintable(result.error()));
        QCOMPARE(events.names,
                 (QStringList{"conversation.chat.created", "conversation.chat.in_progress",
                              "conversation.message.delta", "conversation.message.delta",
                              "conversation.message.delta", "conversation.message.completed",
                              "conversation.chat.completed"}));
        // Index 2 is the first delta, after "created" and "in_progress".
        QCOMPARE(events.data.at(2).value("content").toString(),
                 QStringLiteral("关于“怎么感谢观众”，"));
        // Both sides pass through QJsonDocument, so the order in which the expected keys are
        // written does not matter.
        QCOMPARE(
            QJsonDocument(requests.first().at(0).toJsonObject()).toJson(QJsonDocument::Compact),
            QJsonDocument::fromJson(
                R"({"bot_id":"7391","user_id":"13800001111","stream":true,"auto_save_history":true,)"
                R"("additional_messages":[{"role":"user","content":"怎么感谢观众","content_type":"text"}]})")
                .toJson(QJsonDocument::Compact));
        QVERIFY(!events.controller.isClosed()); // the caller's to close
    }

    void failuresFailTheCall() {
        TestFolders folders;
        RealtimeEnvironment env;
        ChatBotServer server(kToken, RealtimeTls::serverConfiguration());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        env.setSetting("BOT_HOST", QStringLiteral("127.0.0.1:%1").arg(server.port()));
        Collected refused;
        const auto unauthorized =
            waitFor(ApiBot::_chat(QStringLiteral("stale"), {"b", "q", &refused.controller, "u"}));
        QVERIFY(!unauthorized.ok());
        QCOMPARE(unauthorized.error(), QStringLiteral("HTTP 401"));
        QVERIFY(refused.names.isEmpty());

        // Three whole pieces give the three names expected below. The fourth stops inside its JSON
        // before the connection is aborted, so it must not become an event.
        SseScript broken = ChatBotServer::answer(QStringLiteral("q"));
        broken.pieces = broken.pieces.mid(0, 3);
        broken.pieces.append("event:conversation.message.delta\ndata:{\"cont");
        broken.ending = SseScript::Ending::Abort;
        server.queueScript(broken);
        Collected partial;
        const auto cut = waitFor(ApiBot::_chat(kToken, {"b", "q", &partial.controller, "u"}));
        QVERIFY(!cut.ok());
        QCOMPARE(partial.names.size(), 3); // what came before stays

        // A controller closed beforehand is no failure: the call still succeeds and its events are
        // dropped.
        Collected closed;
        closed.controller.close();
        QVERIFY(waitFor(ApiBot::_chat(kToken, {"b", "q", &closed.controller, "u"})).ok());
        QVERIFY(closed.names.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestApiBot)
#include "tst_api_bot.moc"
