/*
 * Runs the category and reply flows of YuleSseMixin against a loopback TLS server and checks the
 * callbacks, toasts and requests they leave behind. A test queues a script on the stand's routes,
 * starts a flow with a recorder's callbacks, moves the clock past the switch wait and compares the
 * recorded calls as one string. Two times run side by side: the server writes in real time, while
 * the flows' delays wait on the manual clock. A request therefore goes out only once the test
 * advances that clock, and received text can be kept in the buffer by leaving the clock alone.
 */
#include "core/utils/manual_clock.h"
#include "core/utils/toast_layer.h"
#include "features/entertainment_board/yule_sse_mixin.h"
#include "models/folder_item.h"
#include "realtime/interaction_sse_routes.h"
#include "realtime/sse_script_catalogue.h"
#include "realtime_fixture.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// Path asked by handleSSEFlow. A script has to be queued on the path its flow will ask, so the
// reply flow needs kChatByType instead.
const QString kChat = QStringLiteral("/api/interaction/chat");
const QString kChatByType = QStringLiteral("/api/interaction/chatByType");

// What a flow's callbacks saw, as "start:a|message:b|error:c|done".
struct FlowRecorder {
    // Kept in order of arrival, so comparing the joined text checks the sequence of the callbacks
    // as well as their arguments.
    QStringList calls;
    // The lambdas capture this, so the recorder must stay in place and outlive every call the flow
    // can still make. A test ends its flow before the recorder goes out of scope.
    YuleSseCallbacks callbacks() {
        YuleSseCallbacks c;
        c.onStart = [this](const QString &t) { calls << QStringLiteral("start:") + t; };
        c.onMessage = [this](const QString &t) { calls << QStringLiteral("message:") + t; };
        c.onError = [this](const QString &t) { calls << QStringLiteral("error:") + t; };
        c.onDone = [this] { calls << QStringLiteral("done"); };
        return c;
    }
    QString text() const { return calls.join(QLatin1Char('|')); }
};

// Compares with wildcards so that a row can leave the system's wording open, as "error:网络错误:
// *|done" does. The unanchored conversion lets the pattern match any stretch of the text, and
// characters such as the parentheses in "alert(1)" are escaped and match literally.
bool matches(const QString &pattern, const QString &text) {
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                  pattern, QRegularExpression::UnanchoredWildcardConversion),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// Passing std::nullopt gives a category without an id, which the flow has to turn down before it
// sends anything.
FolderItem category(std::optional<qint64> id) {
    FolderItem item;
    item.id = id;
    item.title = QStringLiteral("欢迎");
    item.isSystem = 1;
    return item;
}

// The stand-in's event streams on loopback TLS, the program pointed at them, time on the
// manual clock (the stand-in writes on real time).
struct FlowStand {
    // Members are destroyed in reverse order, so flows goes first, while the routes, the server
    // and the manual clock it was working with still exist. Keep flows last and clockScope ahead
    // of it.
    TestFolders folders;
    RealtimeEnvironment env;
    ManualClockScope clockScope;
    TlsHttpServer server;
    InteractionSseRoutes routes;
    YuleSseMixin flows;

    FlowStand() {
        routes.install(server.http);
        // Set in the body because the address comes from server, which is constructed after env.
        // It has to be in place before a flow sends its request.
        env.setSetting("API_HOST", server.hostAndPort());
    }
    ManualClock &clock() { return clockScope.clock(); }
    // Lets the 50 ms switch wait pass.
    void passSwitchWait() {
        // Uses the mixin's own constant, so the tests follow when the delay is changed.
        clock().advance(YuleSseMixin::kSwitchDelayMs);
        drainEvents();
    }
    // Waits for a flow to end, running out its switch wait first.
    YuleFlowEnd finish(const Future<YuleFlowEnd> &flow) {
        // Without this step a freshly started flow would stay in its switch wait, as the manual
        // clock does not move by itself. A failed result is returned as cancelled, so a comparison
        // with ended also catches a flow that failed.
        passSwitchWait();
        const Result<YuleFlowEnd> &end = waitFor(flow);
        return end.ok() ? end.value() : YuleFlowEnd::cancelled;
    }
    void deleteFinishedSessions() {
        drainEvents();
        // Deferred deletions are requested by type because Qt does not reliably run deleteLater()
        // while events are merely processed outside a running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

class TestYuleSseFlows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chatByTypeFor_data() {
        // QTest checks the type of each value against its column, so the rows cast their literals
        // to qint64; a bare 0 would be an int and would not fit.
        QTest::addColumn<qint64>("gender");
        QTest::addColumn<AiSearchType>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("female-danmu")
            << qint64(0) << AiSearchType::danmu << "female_high_eq_prompt";
        QTest::newRow("male-danmu") << qint64(1) << AiSearchType::danmu << "male_high_eq_prompt";
        QTest::newRow("female-gift")
            << qint64(0) << AiSearchType::thanksGift << "female_thank_gift_prompt";
        QTest::newRow("male-gift")
            << qint64(1) << AiSearchType::thanksGift << "male_thank_gift_prompt";
        // Only 0 selects the female prompts in these rows; 2 and -1 show that values on either
        // side of 0 and 1 fall to the male ones instead of failing.
        QTest::newRow("other-gender-counts-as-male")
            << qint64(2) << AiSearchType::thanksGift << "male_thank_gift_prompt";
        QTest::newRow("negative-gender-counts-as-male")
            << qint64(-1) << AiSearchType::danmu << "male_high_eq_prompt";
    }
    void chatByTypeFor() {
        QFETCH(qint64, gender);
        QFETCH(AiSearchType, type);
        QFETCH(QString, expected);
        const Result<QString> name = YuleSseMixin::chatByTypeFor(gender, type);
        QVERIFY(name.ok());
        QCOMPARE(name.value(), expected);
    }
    // The custom type yields an error result rather than a fallback name, so callers must check
    // ok() before they take the value.
    void customSearchHasNoPromptType() {
        const Result<QString> name = YuleSseMixin::chatByTypeFor(0, AiSearchType::custom);
        QVERIFY(!name.ok());
        QCOMPARE(name.error(), QStringLiteral("custom search does not use chatByType"));
    }

    void flowsReportTheStream_data() {
        QTest::addColumn<bool>("reply");         // the reply flow, else the category flow
        QTest::addColumn<QString>("scriptName"); // empty: the stand-in's generated stream
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("toast"); // empty: no toast
        // The start call carries only the middle sentence, while the message holds all three. The
        // text comes as a single message because the clock stands still after the switch wait and
        // the pieces gather in the buffer until the stream ends.
        QTest::newRow("category-line")
            << false << ""
            << "start:新来的朋友们，右上角关注不迷路。|message:欢迎来到直播间，喜欢主播的点点关注！"
               "新来的朋友们，右上角关注不迷路。感谢大家的支持，我们下一个福利马上开始！|done"
            << "";
        // The same script runs through both flows to show their difference: each reports the error
        // and then done, but only the reply flow shows a toast, prefixed with "获取失败".
        QTest::newRow("category-error-event-is-not-toasted")
            << false << "error-mid-stream"
            << "start:开始|message:一半的话|error:生成中断|done"
            << "";
        QTest::newRow("reply-error-event-is-toasted")
            << true << "error-mid-stream"
            << "start:开始|message:一半的话|error:生成中断|done"
            << "获取失败生成中断";
        QTest::newRow("category-connection-breaks")
            << false << "abort"
            << "start:开始|message:断开前|error:网络错误: *|done"
            << "";
        QTest::newRow("reply-connection-breaks")
            << true << "abort"
            << "start:开始|message:断开前|error:网络错误: 服务器关闭了连接|done"
            << "获取失败网络错误: 服务器关闭了连接";
        // A request that fails before any event arrives reports the error alone, with neither
        // start nor done. Code that waits for onDone to tidy up would not be called here.
        QTest::newRow("reply-http-500") << true << "http-500"
                                        << "error:请求失败: HTTP 500"
                                        << "获取失败请求失败: HTTP 500";
        QTest::newRow("category-http-500") << false << "http-500"
                                           << "error:请求失败: HTTP 500"
                                           << "";
        QTest::newRow("reply-empty-body") << true << "empty"
                                          << "error:SSE 响应为空"
                                          << "获取失败SSE 响应为空";
        QTest::newRow("markup-arrives-as-typed")
            << false << "markup"
            << "start:开始|message:<b>粗体</b>&amp;<img src=x onerror=alert(1)>\n第二行|done"
            << "";
        QTest::newRow("late-first-byte") << true << "late-first-byte"
                                         << "start:开始|message:迟到的回答|done"
                                         << "";
        // The message must hold exactly kMaxChars characters, since "message:" and "|done" enclose
        // them in the pattern. The start text is passed on separately and is not affected by the
        // cut.
        QTest::newRow("huge-line-is-cut-to-its-tail")
            << false << "huge-line"
            << QStringLiteral("start:长|message:") +
                   QString(StreamTextBuffer::kMaxChars, QChar(0x8bdd)) + QStringLiteral("|done")
            << "";
    }
    void flowsReportTheStream() {
        QFETCH(bool, reply);
        QFETCH(QString, scriptName);
        QFETCH(QString, expected);
        QFETCH(QString, toast);
        FlowStand stand;
        if (!scriptName.isEmpty())
            stand.routes.queueScript(reply ? kChatByType : kChat,
                                     *SseScriptCatalogue::byName(scriptName));
        // The toast layer is shared by the whole process, so the spy is created per row and before
        // the flow starts; it counts this flow's toasts only.
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        FlowRecorder recorder;
        const Future<YuleFlowEnd> flow =
            reply ? stand.flows.handleChatByTypeFlow(QStringLiteral("你好"),
                                                     QStringLiteral("male_high_eq_prompt"),
                                                     recorder.callbacks())
                  : stand.flows.handleSSEFlow(category(1), recorder.callbacks());
        // Errors count as a normal end too: the rows with a broken connection, HTTP 500 or an
        // empty body all finish as ended, and cancelled is kept for flows that were stopped.
        QCOMPARE(stand.finish(flow), YuleFlowEnd::ended);
        QVERIFY2(matches(expected, recorder.text()), qPrintable(recorder.text().left(300)));
        QCOMPARE(toasts.size(), toast.isEmpty() ? 0 : 1);
        if (!toast.isEmpty())
            QCOMPARE(toasts.first().first().toString(), toast);
        QVERIFY(!stand.flows.isRequestRunning());
    }

    // The spoken text travels as one query value, whatever it holds.
    void replySendsTheTextAndTypeIntact() {
        FlowStand stand;
        // Holds the characters that would split or alter a query if left unescaped. The literal
        // "%25" also shows up a wrong number of decodings: it must travel as "%2525" and come back
        // as "%25", not as "%".
        const QString spoken = QStringLiteral("a+b&c=d#e%25 100%\n第二行 <b>");
        FlowRecorder recorder;
        const auto flow = stand.flows.handleChatByTypeFlow(
            spoken, QStringLiteral("female_thank_gift_prompt"), recorder.callbacks());
        QCOMPARE(stand.finish(flow), YuleFlowEnd::ended);
        QCOMPARE(stand.routes.requests().size(), 1);
        const QUrlQuery query = stand.routes.requests().first().query;
        // FullyDecoded is needed because the default form may leave some characters
        // percent-encoded, and the comparison would then fail on a value that was sent correctly.
        QCOMPARE(query.queryItemValue(QStringLiteral("content"), QUrl::FullyDecoded), spoken);
        QCOMPARE(query.queryItemValue(QStringLiteral("type")),
                 QStringLiteral("female_thank_gift_prompt"));
        QVERIFY(recorder.text().startsWith(QStringLiteral("start:收到：") + spoken));
    }

    void categoryWithoutIdIsToastedAndNotSent() {
        FlowStand stand;
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        FlowRecorder recorder;
        QCOMPARE(
            stand.finish(stand.flows.handleSSEFlow(category(std::nullopt), recorder.callbacks())),
            YuleFlowEnd::ended);
        // Here the category flow does show a toast, unlike for its stream and HTTP errors, and no
        // done follows the error.
        QCOMPARE(recorder.text(), QStringLiteral("error:分类没有 id"));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("获取失败分类没有 id"));
        QVERIFY(stand.routes.requests().isEmpty());
    }

    // A steady stream never pauses for 50 ms, yet its text shows while it runs.
    void steadyStreamShowsWhileItRuns() {
        FlowStand stand;
        stand.routes.queueScript(kChat, *SseScriptCatalogue::byName(QStringLiteral("endless")));
        FlowRecorder recorder;
        const auto flow = stand.flows.handleSSEFlow(category(4), recorder.callbacks());
        stand.passSwitchWait();
        QTRY_VERIFY(!stand.flows.buffer().isEmpty());
        // The 10 ms steps add up to at most kMaxDelayMs and stop at the first call. Text held back
        // for longer than that limit leaves calls empty and fails the size check below.
        for (int step = 0; step < StreamTextBuffer::kMaxDelayMs / 10 && recorder.calls.isEmpty();
             ++step) {
            stand.clock().advance(10);
            QCoreApplication::processEvents();
        }
        QCOMPARE(recorder.calls.size(), 1);
        QVERIFY(recorder.calls.first().startsWith(QStringLiteral("message:") +
                                                  SseScriptCatalogue::endlessPiece(0)));
        QVERIFY(stand.flows.isRequestRunning());
        QVERIFY(!flow.isFinished());
        // The flow is still running, so it is stopped here; recorder is destroyed before stand and
        // must not be called afterwards.
        stand.flows.disposeSseResources();
        QCOMPARE(waitFor(flow).value(), YuleFlowEnd::cancelled);
    }

    // A new flow cancels the running one: its unsent pieces are dropped, nothing more of it
    // arrives, and the new request starts only after the switch wait.
    void newFlowReplacesTheRunningOne() {
        FlowStand stand;
        stand.routes.queueScript(kChat, *SseScriptCatalogue::byName(QStringLiteral("endless")));
        FlowRecorder first;
        const auto running = stand.flows.handleSSEFlow(category(4), first.callbacks());
        stand.passSwitchWait();
        // Makes sure the first flow has undelivered text, otherwise the check for an emptied
        // buffer would prove nothing.
        QTRY_VERIFY(!stand.flows.buffer().isEmpty());

        FlowRecorder second;
        const auto replacing = stand.flows.handleChatByTypeFlow(
            QStringLiteral("问题"), QStringLiteral("male_high_eq_prompt"), second.callbacks());
        // Checked before any events are processed: starting the new flow drops the old text at
        // once, not when its own request begins.
        QVERIFY(stand.flows.buffer().isEmpty());
        QCOMPARE(waitFor(running).value(), YuleFlowEnd::cancelled);
        // The clock has not moved since the replacement started, so that flow is still in its
        // switch wait and only the first request has been seen.
        QCOMPARE(stand.routes.requests().size(), 1);
        QCOMPARE(stand.finish(replacing), YuleFlowEnd::ended);
        QCOMPARE(stand.routes.requests().size(), 2);
        QCOMPARE(stand.routes.requests().last().path, kChatByType);
        // Gives a timer left over from the first flow the chance to fire, so that a late delivery
        // would show up in first.
        stand.clock().advance(1000);
        drainEvents();
        QCOMPARE(first.text(), QString());
        QCOMPARE(second.text(),
                 QStringLiteral("start:收到：问题|message:谢谢你的提问，我们马上为你解答。|done"));
    }

    // The last of several quick starts wins; the earlier ones end without a request.
    void flowReplacedDuringItsWaitStartsNothing() {
        FlowStand stand;
        FlowRecorder a, b, c;
        const auto first = stand.flows.handleSSEFlow(category(1), a.callbacks());
        const auto second = stand.flows.handleSSEFlow(category(2), b.callbacks());
        // Starts the third flow at 20 ms, inside the 50 ms wait of the other two. finish() then
        // moves the clock to 70 ms, past the 50 ms at which those would have sent their requests
        // had they not been cancelled.
        stand.clock().advance(20);
        const auto third = stand.flows.handleSSEFlow(category(3), c.callbacks());
        QCOMPARE(stand.finish(third), YuleFlowEnd::ended);
        QCOMPARE(waitFor(first).value(), YuleFlowEnd::cancelled);
        QCOMPARE(waitFor(second).value(), YuleFlowEnd::cancelled);
        QCOMPARE(stand.routes.requests().size(), 1);
        QCOMPARE(stand.routes.requests().first().query.queryItemValue(QStringLiteral("categoryId")),
                 QStringLiteral("3"));
        QVERIFY(a.calls.isEmpty() && b.calls.isEmpty());
        QVERIFY(c.text().endsWith(QStringLiteral("|done")));
    }

    // The voice search's reset cancels quietly.
    void cancelRequestEndsTheFlowQuietly() {
        FlowStand stand;
        stand.routes.queueScript(kChat, *SseScriptCatalogue::byName(QStringLiteral("hold")));
        FlowRecorder recorder;
        const auto flow = stand.flows.handleSSEFlow(category(1), recorder.callbacks());
        stand.passSwitchWait();
        QTRY_VERIFY(!stand.flows.buffer().isEmpty());
        stand.flows.cancelRequest();
        QCOMPARE(waitFor(flow).value(), YuleFlowEnd::cancelled);
        stand.clock().advance(1000);
        drainEvents();
        // The start had already been passed on, but the buffered text is dropped, and neither
        // error nor done is reported for a cancelled flow.
        QCOMPARE(recorder.text(), QStringLiteral("start:开始"));
        QVERIFY(!stand.flows.isRequestRunning());
    }

    void disposeLeavesNothingRunning_data() {
        QTest::addColumn<bool>("whileStreaming"); // else during the switch wait
        QTest::newRow("during-the-wait") << false;
        QTest::newRow("while-streaming") << true;
    }
    void disposeLeavesNothingRunning() {
        QFETCH(bool, whileStreaming);
        FlowStand stand;
        stand.routes.queueScript(kChat, *SseScriptCatalogue::byName(QStringLiteral("hold")));
        FlowRecorder recorder;
        const auto flow = stand.flows.handleSSEFlow(category(1), recorder.callbacks());
        if (whileStreaming) {
            stand.passSwitchWait();
            QTRY_VERIFY(!stand.flows.buffer().isEmpty());
            // Confirms that a flush timer is armed, so the count of zero pending timers after the
            // disposal shows that it was removed.
            QVERIFY(stand.flows.buffer().hasPendingFlush());
        }
        stand.flows.disposeSseResources();
        QCOMPARE(waitFor(flow).value(), YuleFlowEnd::cancelled);
        // Has to come before the timer count, which is meant to be taken once the finished
        // sessions are really gone.
        stand.deleteFinishedSessions();
        QCOMPARE(stand.clock().pendingTimers(), 0);
        stand.clock().advance(1000);
        drainEvents();
        // During the wait no request may ever go out; while streaming the one already sent stays
        // the only one, even after the clock has run on.
        QCOMPARE(stand.routes.requests().size(), whileStreaming ? 1 : 0);
        QCOMPARE(recorder.text(), whileStreaming ? QStringLiteral("start:开始") : QString());
        // Nothing starts after the tear-down.
        const auto late = stand.flows.handleChatByTypeFlow(
            QStringLiteral("x"), QStringLiteral("male_high_eq_prompt"), recorder.callbacks());
        // finish() runs out the switch wait first, so a flow that was merely delayed would have
        // sent its request by the time of the count below.
        QCOMPARE(stand.finish(late), YuleFlowEnd::cancelled);
        QCOMPARE(stand.routes.requests().size(), whileStreaming ? 1 : 0);
    }
};

// The guiless main creates a QCoreApplication, which is enough for the event loop and the network;
// toasts are observed through their signal, without a window.
QTEST_GUILESS_MAIN(TestYuleSseFlows)
#include "tst_yule_sse_flows.moc"
