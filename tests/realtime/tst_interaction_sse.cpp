/*
 * Tests the interaction event stream in layers: bytes become lines, lines become callbacks, and
 * the whole client runs against routes on a loopback TLS server. A recorder turns the callbacks
 * into one text, so a test compares their order and content together. The parsing cases run the
 * same stream under different cuts, because the result must not depend on how the network splits
 * it. In the client cases the server, its routes and any queued script are ready before the fetch.
 * The future of a fetch succeeds even when the stream fails, so failures are read from the
 * recorded callbacks.
 */
#include "core/api/http_types.h"
#include "core/api/interaction_sse_client.h"
#include "core/api/interaction_sse_parser.h"
#include "core/api/sse_line_reader.h"
#include "core/utils/manual_clock.h"
#include "core/utils/system_ability.h"
#include "realtime/interaction_sse_routes.h"
#include "realtime_fixture.h"
#include "test_support.h"

#include <QSignalSpy>

namespace {
// What the callbacks saw, as one text: "start:a|message:b|error:c|done".
struct Recorder : QObject {
    QStringList calls;
    // The callbacks point back at this recorder and name it as their context, so it has to outlive
    // the fetch that uses them.
    InteractionSseCallbacks callbacks() {
        InteractionSseCallbacks c;
        c.context = this;
        c.onDone = [this] { calls << QStringLiteral("done"); };
        c.onError = [this](const QString &t) { calls << QStringLiteral("error:") + t; };
        c.onMessage = [this](const QString &t) { calls << QStringLiteral("message:") + t; };
        c.onStart = [this](const QString &t) { calls << QStringLiteral("start:") + t; };
        return c;
    }
    QString text() const { return calls.join(QLatin1Char('|')); }
};

// Runs the stream through the reader and parser cut at the given byte offsets.
QString parse(const QByteArray &stream, const QList<int> &cuts) {
    Recorder recorder;
    InteractionSseParser parser(recorder.callbacks());
    SseLineReader reader;
    int from = 0;
    // Cuts are ascending offsets. The stream's size is added as the last end, so {15} on 40 bytes
    // gives pieces of 15 and 25 bytes, and no cuts give one piece.
    QList<int> ends = cuts;
    ends.append(stream.size());
    for (int end : ends) {
        const auto lines = reader.feed(stream.mid(from, end - from));
        from = end;
        // A true from takeLine means that the done event was seen: the remaining lines and
        // finish() are skipped. The parser itself does not call onDone, so the end is marked
        // "<done>" to keep it apart from the callback's "done".
        for (const QString &line : lines.value())
            if (parser.takeLine(line))
                return recorder.text() + QStringLiteral("|<done>");
    }
    // Hands out a last line that has no line end; without it, data at the very end of a stream
    // would be lost.
    const QStringList last = reader.finish().value();
    for (const QString &line : last)
        parser.takeLine(line);
    return recorder.text() + (parser.isDone() ? QStringLiteral("|<done>") : QString());
}

// The lines of the stream fed in the pieces that the cuts make, ended by finish().
QStringList linesOf(const QByteArray &stream, const QList<int> &cuts) {
    // Leaves the parser out, so that a wrong line shows up as such and not as a missing callback.
    SseLineReader reader;
    QStringList lines;
    int from = 0;
    QList<int> ends = cuts;
    ends.append(stream.size());
    for (int end : ends) {
        lines += reader.feed(stream.mid(from, end - from)).value();
        from = end;
    }
    return lines + reader.finish().value();
}

// For four bytes the cuts are 1, 2 and 3; the callers add the end, which makes four pieces of one
// byte.
QList<int> everyByte(const QByteArray &stream) {
    QList<int> cuts;
    for (int i = 1; i < stream.size(); ++i)
        cuts.append(i);
    return cuts;
}
} // namespace

class TestInteractionSse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesStreams_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<int>>("cuts");
        QTest::addColumn<QString>("expected");
        const QByteArray cjk = "event: message\ndata: {\"text\":\"直播间\"}\n\n";
        QTest::newRow("start-in-one-chunk")
            << QByteArray("event:start\ndata:{\"text\":\"hi\"}\n\n") << QList<int>{} << "start:hi";
        // "event: message" and its line end are 15 bytes, so the cut falls exactly between the two
        // lines. The event name has to survive from one chunk to the next.
        QTest::newRow("event-then-data-in-next-chunk")
            << QByteArray("event: message\ndata: {\"text\":\"x\"}\n\n") << QList<int>{15}
            << "message:x";
        // Offset 25 is ten bytes into the data line, between "te" and "xt", so half a line has to
        // wait for the next chunk.
        QTest::newRow("line-split-inside-json")
            << QByteArray("event: message\ndata: {\"text\":\"abc\"}\n\n") << QList<int>{25}
            << "message:abc";
        // The character takes three bytes in UTF-8, and the cut leaves one of them in the first
        // chunk.
        QTest::newRow("utf8-character-split")
            << cjk << QList<int>{int(cjk.indexOf("直")) + 1} << "message:直播间";
        QTest::newRow("crlf-line-ends")
            << QByteArray("event: start\r\ndata: {\"text\":\"a\"}\r\n\r\n") << QList<int>{13}
            << "start:a"; // the cut falls between \r and \n
        QTest::newRow("cr-only-line-ends")
            << QByteArray("event: start\rdata: {\"text\":\"a\"}\r\r") << QList<int>{} << "start:a";
        QTest::newRow("comments-ignored")
            << QByteArray(
                   ": keep-alive\n\n:x\nevent: message\n: in between\ndata: {\"text\":\"m\"}\n\n")
            << QList<int>{} << "message:m";
        // Each data line uses the event name up: the second line of a split object has none.
        QTest::newRow("object-split-over-two-data-lines")
            << QByteArray("event: message\ndata: {\"text\":\"two\",\ndata: \"n\":1}\n\n")
            << QList<int>{} << "";
        // The first data line takes the name "message"; the second finds none and is dropped.
        QTest::newRow("two-data-lines-after-one-event-line")
            << QByteArray("event: message\ndata: {\"text\":\"a\"}\ndata: {\"text\":\"b\"}\n\n")
            << QList<int>{} << "message:a";
        QTest::newRow("the-name-is-used-up-even-when-the-data-is-broken")
            << QByteArray("event: start\ndata: {broken\ndata: {\"text\":\"b\"}\n") << QList<int>{}
            << "";
        QTest::newRow("an-unknown-name-is-used-up-too")
            << QByteArray("event: ping\ndata: {}\ndata: {\"text\":\"b\"}\n") << QList<int>{} << "";
        // A data line is acted on as soon as it is complete, so no blank line is needed between
        // two events.
        QTest::newRow("each-data-line-with-its-own-event-line")
            << QByteArray("event: message\ndata: {\"text\":\"a\"}\nevent: message\n"
                          "data: {\"text\":\"b\"}\n")
            << QList<int>{} << "message:a|message:b";
        QTest::newRow("data-without-a-blank-line-at-the-end-of-the-stream")
            << QByteArray("event: start\ndata: {\"text\":\"a\"}") << QList<int>{} << "start:a";
        QTest::newRow("data-without-event")
            << QByteArray("data: {\"text\":\"x\"}\n\n") << QList<int>{} << "";
        // An error event without text still has to tell the user something, so a default message
        // takes its place.
        QTest::newRow("error-without-text")
            << QByteArray("event: error\ndata: {}\n\n") << QList<int>{} << "error:未知错误";
        QTest::newRow("done-stops-the-rest")
            << QByteArray("event: done\ndata: {}\n\nevent: message\ndata: {\"text\":\"late\"}\n\n")
            << QList<int>{} << "|<done>";
        // The first object is not valid JSON and the second has a number where text belongs. Both
        // are skipped without an error, and the third still gets through.
        QTest::newRow("undecodable-data-skipped")
            << QByteArray("event: message\ndata: {broken\n\nevent: message\ndata: {\"text\":7}\n\n"
                          "event: message\ndata: {\"text\":\"ok\"}\n\n")
            << QList<int>{} << "message:ok";
        // A broken character cut at a chunk's end must not take the next chunk's line end.
        QTest::newRow("broken-character-before-a-line-end-at-a-cut")
            << QByteArray(": keep-alive\xe4\xb8\nevent: message\ndata: {\"text\":\"b\"}\n")
            << QList<int>{14} << "message:b";
        QTest::newRow("event-without-blank-line-before-next")
            << QByteArray(
                   "event: start\ndata: {\"text\":\"a\"}\nevent: message\ndata: {\"text\":\"b\"}\n")
            << QList<int>{} << "start:a|message:b";
    }
    void parsesStreams() {
        QFETCH(QByteArray, stream);
        QFETCH(QList<int>, cuts);
        QFETCH(QString, expected);
        QCOMPARE(parse(stream, cuts), expected);
        // The recorder, reader and parser are made anew for each run, so nothing carries over.
        QCOMPARE(parse(stream, everyByte(stream)), expected); // the same, one byte per chunk
    }

    // However the network cuts the bytes, the lines are those of the whole body.
    void linesDoNotDependOnTheSplit_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");
        // One replacement character stands for each bad byte, not for each broken character: two
        // bytes of a three-byte character give two. A decoder that merged them would give
        // different lines for different cuts.
        const QString bad = QString(QChar::ReplacementCharacter);
        QTest::newRow("whole-characters")
            << QByteArray("直播\n😀x\r\ny") << QStringList{"直播", "😀x", "y"};
        QTest::newRow("broken-character-before-lf")
            << QByteArray("a\xe4\xb8\nb\n") << QStringList{"a" + bad + bad, "b"};
        QTest::newRow("broken-character-before-cr")
            << QByteArray("a\xf0\x9f\x98\rb") << QStringList{"a" + bad + bad + bad, "b"};
        QTest::newRow("stray-continuation-bytes")
            << QByteArray("\x80\x80\x80\x80\nb") << QStringList{bad + bad + bad + bad, "b"};
        // Only finish() can tell that the third byte will not come, so the replacements for the
        // two waiting bytes are added there.
        QTest::newRow("character-cut-off-at-the-end")
            << QByteArray("a\nb\xe4\xb8") << QStringList{"a", "b" + bad + bad};
        // The mark is dropped at the start of the body and kept as a character on later lines. The
        // literals are split after \xbf because "a" and "b" are hex digits and would be read as
        // part of the escape.
        QTest::newRow("byte-order-mark-only-at-the-start")
            << QByteArray("\xef\xbb\xbf"
                          "a\n\xef\xbb\xbf"
                          "b")
            << QStringList{"a", QString(QChar(QChar::ByteOrderMark)) + "b"};
    }
    void linesDoNotDependOnTheSplit() {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        QCOMPARE(linesOf(stream, {}), expected);
        QCOMPARE(linesOf(stream, everyByte(stream)), expected);
        // Also tries each single cut, since bytes that wait in a large chunk may take another path
        // than bytes fed one at a time.
        for (int cut = 1; cut < stream.size(); ++cut)
            QVERIFY2(linesOf(stream, {cut}) == expected, qPrintable(QString::number(cut)));
    }

    void endlessLineIsRefused() {
        // The limit is set to 1000 characters. The first 600 fit, the next 600 bring the
        // unfinished line to 1200, and the feed fails, so a server cannot make the reader buffer
        // without end.
        SseLineReader reader(SseLineReader::Utf8Errors::Replace, 1000);
        QVERIFY(reader.feed(QByteArray(600, 'a')).ok());
        const auto second = reader.feed(QByteArray(600, 'a'));
        QVERIFY(!second.ok());
        // A line end in the same chunk does not rescue a line that is past the limit.
        QVERIFY(!reader.feed(QByteArray(1200, 'b') + '\n').ok());
    }

    void streamsOverTls() {
        TestFolders folders;
        RealtimeEnvironment env;
        TlsHttpServer server;
        InteractionSseRoutes routes;
        routes.install(server.http);
        env.setSetting("API_HOST", server.hostAndPort());
        // The request takes its token header from local storage, so the save has to finish before
        // the fetch starts.
        waitFor(SystemAbility::saveLocalStorage(QStringLiteral("token"), QStringLiteral("tk-1")));

        Recorder recorder;
        // The content holds "+", a space, "&" and "=", which all have a meaning in a query. The
        // server echoes it in the start event, so a wrong escape would show in the recorded text.
        InteractionSseRequest request{std::nullopt,
                                      QStringLiteral("/api/interaction/chatByType"),
                                      {{QStringLiteral("type"), QStringLiteral("2")},
                                       {QStringLiteral("content"), QStringLiteral("a+b 你好&c=d")}},
                                      recorder.callbacks()};
        QVERIFY(waitFor(InteractionSseClient::fetch(request)).ok());
        QCOMPARE(
            recorder.text(),
            QStringLiteral(
                "start:收到：a+b 你好&c=d|message:谢谢你的提问，|message:我们马上为你解答。|done"));

        QCOMPARE(routes.requests().size(), 1);
        const auto &seen = routes.requests().first();
        QCOMPARE(seen.headers.value("token"), QByteArray("tk-1"));
        QCOMPARE(seen.headers.value("platform"), QByteArray("windows"));
        QCOMPARE(seen.headers.value("accept"), QByteArray("text/event-stream"));
        // This client sends no versioncode header, and a change that adds one would fail here.
        QVERIFY(!seen.headers.contains("versioncode"));
        QCOMPARE(seen.query.queryItemValue(QStringLiteral("type")), QStringLiteral("2"));
    }

    void failuresEndTheStream_data() {
        QTest::addColumn<SseScript>("script");
        QTest::addColumn<QString>("expected");
        SseScript broken;
        broken.pieces = {SseScript::event("start", QStringLiteral("一")),
                         "event: message\ndata: {\"te"};
        broken.ending = SseScript::Ending::Abort;
        // The half-received message is dropped and what came before it stays. The asterisk stands
        // for the network's own wording, which varies.
        QTest::newRow("connection-breaks-mid-stream") << broken << "start:一|error:网络错误:*|done";
        SseScript serverError;
        serverError.status = 500;
        serverError.pieces = {"oops"};
        // A refused request ends with the error alone. The cases that break off while the body is
        // being read add "done" after the error.
        QTest::newRow("http-error-status") << serverError << "error:请求失败: HTTP 500";
        // No line end ever comes and the connection is held open, so only the length limit can end
        // this stream.
        SseScript endless;
        endless.pieces = {"event: message\ndata: " +
                          QByteArray(SseLineReader::kMaxLineLength + 10, 'x')};
        endless.ending = SseScript::Ending::Hold;
        QTest::newRow("endless-line") << endless << "error:网络错误: SSE 行超过*|done";
        // The character cut off at the end is what takes the last line past the limit.
        SseScript endsTooLong;
        // With a limit of L, the L - 1 letters fit and the two bytes of the cut character wait. At
        // the end they become two replacement characters, which makes L + 1, so the limit has to
        // be checked in finish() too.
        endsTooLong.pieces = {SseScript::event("start", QStringLiteral("一")),
                              QByteArray(SseLineReader::kMaxLineLength - 1, 'x') + "\xe4\xb8"};
        QTest::newRow("last-line-too-long-at-the-end")
            << endsTooLong << "start:一|error:网络错误: SSE 行超过*|done";
        // A body that simply ends counts as complete: onDone is called although the server sent no
        // done event.
        SseScript noDone;
        noDone.pieces = {SseScript::event("message", QStringLiteral("m"))};
        QTest::newRow("end-without-done-event") << noDone << "message:m|done";
        // No bytes at all are treated as an error and, unlike the row above, bring no "done".
        SseScript empty;
        QTest::newRow("empty-body") << empty << "error:SSE 响应为空";
    }
    void failuresEndTheStream() {
        QFETCH(SseScript, script);
        QFETCH(QString, expected);
        TestFolders folders;
        RealtimeEnvironment env;
        TlsHttpServer server;
        InteractionSseRoutes routes;
        routes.install(server.http);
        // Queued before the fetch, so that this request is answered with the script.
        routes.queueScript(script);
        env.setSetting("API_HOST", server.hostAndPort());
        Recorder recorder;
        InteractionSseRequest request{std::nullopt,
                                      QStringLiteral("/api/interaction/chat"),
                                      {{QStringLiteral("categoryId"), QStringLiteral("3")}},
                                      recorder.callbacks()};
        QVERIFY(waitFor(InteractionSseClient::fetch(request)).ok());
        // The converted pattern is anchored and takes "|" literally, so the whole text has to
        // match: an extra callback before or after the expected ones fails the row.
        QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(expected),
                                    QRegularExpression::DotMatchesEverythingOption)
                     .match(recorder.text())
                     .hasMatch(),
                 qPrintable(recorder.text()));
    }

    void silentStreamTimesOut() {
        TestFolders folders;
        RealtimeEnvironment env;
        // Replaces the clock before the fetch, so that the timeout runs on time the test moves by
        // hand and no real waiting is needed.
        ManualClockScope clock;
        TlsHttpServer server;
        InteractionSseRoutes routes;
        routes.install(server.http);
        SseScript silent;
        silent.pieces = {SseScript::event("start", QStringLiteral("s"))};
        silent.ending = SseScript::Ending::Hold;
        routes.queueScript(silent);
        env.setSetting("API_HOST", server.hostAndPort());
        Recorder recorder;
        const auto done = InteractionSseClient::fetch(
            {std::nullopt, QStringLiteral("/api/interaction/chat"), {}, recorder.callbacks()});
        // The start event has to be in before the clock moves, because received data is what the
        // silence is measured from.
        QTRY_COMPARE(recorder.text(), QStringLiteral("start:s"));
        // One second short of the limit the fetch must still be running; the second step reaches
        // it exactly. Draining in between lets a timer that fires too early show itself.
        clock.clock().advance(InteractionSseClient::kReceiveTimeoutMs - 1000);
        drainEvents();
        QVERIFY(!done.isFinished());
        clock.clock().advance(1000);
        QVERIFY(waitFor(done).ok());
        QCOMPARE(recorder.text(), QStringLiteral("start:s|error:网络错误: 接收超时|done"));
    }

    void cancellationIsSilent() {
        TestFolders folders;
        RealtimeEnvironment env;
        TlsHttpServer server;
        InteractionSseRoutes routes;
        routes.install(server.http);
        env.setSetting("API_HOST", server.hostAndPort());

        Recorder early;
        HttpCancelToken openingToken;
        const auto opening = InteractionSseClient::fetch(
            {openingToken, QStringLiteral("/api/interaction/chat"), {}, early.callbacks()});
        // Cancelled right after the fetch began, before an answer was handled. The future still
        // has to finish, or a caller waiting for it would hang, but no callback may run.
        openingToken.cancel();
        QVERIFY(waitFor(opening).ok());

        Recorder late;
        HttpCancelToken streamingToken;
        SseScript slow;
        slow.intervalMs = 50;
        slow.pieces = {SseScript::event("start", QStringLiteral("a")),
                       SseScript::event("message", QStringLiteral("b")),
                       SseScript::event("done", {})};
        // Queued only after the first fetch has ended, so that the cancelled request cannot use up
        // the script.
        routes.queueScript(slow);
        late.callbacks();
        auto callbacks = late.callbacks();
        // Replaces onStart with one that records in the same form and then cancels from inside the
        // callback. The other pieces follow at intervals of 50 ms, so message and done are still
        // to come and must not be delivered.
        callbacks.onStart = [&](const QString &t) {
            late.calls << QStringLiteral("start:") + t;
            streamingToken.cancel();
        };
        const auto streaming = InteractionSseClient::fetch(
            {streamingToken, QStringLiteral("/api/interaction/chat"), {}, callbacks});
        QVERIFY(waitFor(streaming).ok());
        // A callback that slipped through after the cancellation would run here and change the
        // text compared below.
        drainEvents();
        QCOMPARE(early.text(), QString());
        QCOMPARE(late.text(), QStringLiteral("start:a"));
    }

    void untrustedCertificateIsRefusedAndLogged() {
        TestFolders folders;
        RealtimeEnvironment env;
        // Presents a certificate from a CA outside the test trust, so the connection has to break
        // before a request is sent.
        TlsHttpServer server(QStringLiteral("rogue-server"));
        InteractionSseRoutes routes;
        routes.install(server.http);
        env.setSetting("API_HOST", server.hostAndPort());
        Recorder recorder;
        QVERIFY(waitFor(InteractionSseClient::fetch({std::nullopt,
                                                     QStringLiteral("/api/interaction/chat"),
                                                     {},
                                                     recorder.callbacks()}))
                    .ok());
        QVERIFY2(recorder.text().startsWith(QStringLiteral("error:请求失败: ")),
                 qPrintable(recorder.text()));
        // Nothing reached the routes, so neither the path nor the headers, the token among them,
        // went to the untrusted server.
        QVERIFY(routes.requests().isEmpty());
        QVERIFY2(env.log().contains(QStringLiteral("W: [TLS][SSE] 证书校验失败 host=127.0.0.1:")),
                 qPrintable(env.log()));
        QVERIFY(env.log().contains(QStringLiteral("allow=false issuer=norva rogue CA")));
    }
};

QTEST_GUILESS_MAIN(TestInteractionSse)
#include "tst_interaction_sse.moc"
