// The interaction board's lines from the service: the route's line loaded as the script (type
// 2, which the stand-in answers from the interaction lines), lines by type, and a system
// category's line streamed in, replaced by a later press and ended with the board.
#include "core/api/api.h"
#include "core/utils/overlay_dialog.h"
#include "features/setting_page/page_live_setting.h"
#include "realtime/interaction_sse_routes.h"
#include "realtime/sse_script_catalogue.h"
#include "widgets/board/board_script_list.h"
#include "yule_board_fixture.h"

#include <QPushButton>
#include <QUrlQuery>

class TestEntertainmentBoardLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void systemCategoryStreamsALine();
    void streamThatBringsNothingPlaysNothing();
    void laterPressCancelsTheStream();
    void tearDownLeavesNothingRunning();
    void standinLinesByType_data();
    void standinLinesByType();
    void standinAnswersALineAsScript();
    void routeLineSeedsThePanelAndLoadsAsScript();

private:
    std::unique_ptr<StandinFixture> standin_;
};

void TestEntertainmentBoardLines::init() {
    // The result is ignored: the call makes sure that the clock exists before the fixture starts.
    // Later calls return the same one.
    manualClock();
    standin_ = std::make_unique<StandinFixture>();
    // A failure here makes Qt Test skip the test function, so the tests use standin_ without
    // checking it.
    QVERIFY2(standin_->started(), qPrintable(standin_->error()));
    standin_->signInDemo();
}

void TestEntertainmentBoardLines::cleanup() {
    // A test's locals, its board and routes among them, are destroyed before this runs, so the
    // server outlives them.
    standin_.reset();
}

void TestEntertainmentBoardLines::systemCategoryStreamsALine() {
    ManualClockScope &scope = manualClock();
    InteractionSseRoutes routes;
    routes.install(standin_->api().httpServer());
    // Scripts are answered in the order queued: this one serves the category press, the next one
    // the pop button. Its two pieces travel as separate message events, and the panel must show
    // them joined.
    routes.queueScript(kChat, lineScript({QStringLiteral("欢迎"), QStringLiteral("新朋友！")}));
    routes.queueScript(kChat, lineScript({QStringLiteral("再来一句")}));
    YuleWindow board(routeExtra());
    QVERIFY(runUntil(scope.clock(), [&] { return board.railsLoaded(); }));
    // Playing first gives the later check for pause its meaning: the press has to stop a running
    // prompter.
    board.engine().play();
    const Future<Unit> pressed =
        board.state()._handleYuleButtonType(board.category(kSystemCategory));
    // The event loop has not turned since the press, so the box must go up within the call, before
    // any answer.
    QVERIFY(busyBoxShown());
    QVERIFY(runUntil(scope.clock(), [&] { return pressed.isFinished(); }));
    QCOMPARE(board.state().yuleText(), QStringLiteral("欢迎新朋友！"));
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("欢迎新人"));
    QCOMPARE(board.engine().playerState(), PlayerState::pause);
    QVERIFY(!busyBoxShown());
    QCOMPARE(routes.requests().size(), 1);
    QCOMPARE(routes.requests().first().query.queryItemValue(QStringLiteral("categoryId")),
             QStringLiteral("1"));
    // The panel scrolls the new line from its top.
    QVERIFY(runUntil(scope.clock(), [&] { return board.engine().isYuleTicking(); }));
    EntertainmentPopSegmentButton *system = board.segment(QStringLiteral("弹系统"));
    QVERIFY(system && system->isEnabled());
    QCOMPARE(system->segment().badge(), std::optional<QString>(QStringLiteral("9+")));
    QCOMPARE(system->toolTip(), QStringLiteral("弹系统：再生成一条"));
    QCOMPARE(board.segments().size(), 2);
    // The account has no line of its own in this category here, so there is nothing to pop;
    // standinLinesByType has to insert one to find it.
    QVERIFY(!board.segment(QStringLiteral("弹我的"))->isEnabled());
    // Each "弹系统" asks for one more line, which replaces the text.
    QTest::mouseClick(system, Qt::LeftButton);
    QVERIFY(busyBoxShown());
    // Text and box are awaited together, so the test does not depend on which of them changes
    // first.
    QVERIFY(runUntil(scope.clock(), [&] {
        return board.state().yuleText() == QStringLiteral("再来一句") && !busyBoxShown();
    }));
    QCOMPARE(routes.requests().size(), 2);
}

void TestEntertainmentBoardLines::streamThatBringsNothingPlaysNothing() {
    ManualClockScope &scope = manualClock();
    InteractionSseRoutes routes;
    routes.install(standin_->api().httpServer());
    // With no pieces the script is just the start and done events: a stream that ends normally
    // without text.
    routes.queueScript(kChat, lineScript({}));
    YuleWindow board(routeExtra());
    QVERIFY(runUntil(scope.clock(), [&] { return board.railsLoaded(); }));
    const Future<Unit> pressed =
        board.state()._handleYuleButtonType(board.category(kSystemCategory));
    QVERIFY(runUntil(scope.clock(), [&] { return pressed.isFinished(); }));
    QCOMPARE(board.state().yuleText(), QString());
    QVERIFY(!busyBoxShown());
    // A second of manual time lets a scroll that was wrongly scheduled begin, so the check below
    // would catch it.
    scope.clock().advance(1000);
    drainEvents();
    QVERIFY(!board.engine().isYuleTicking());
}

void TestEntertainmentBoardLines::laterPressCancelsTheStream() {
    ManualClockScope &scope = manualClock();
    InteractionSseRoutes routes;
    routes.install(standin_->api().httpServer());
    routes.queueScript(kChat, *SseScriptCatalogue::byName(QStringLiteral("endless")));
    YuleWindow board(routeExtra());
    QVERIFY(runUntil(scope.clock(), [&] { return board.railsLoaded(); }));
    const Future<Unit> streaming =
        board.state()._handleYuleButtonType(board.category(kSystemCategory));
    // A steady stream shows while it runs.
    QVERIFY(runUntil(scope.clock(), [&] { return board.state().yuleText().size() > 10; }));
    // The writer is still open here, so the box has gone with the arriving text and not with the
    // end of the stream.
    QVERIFY(!busyBoxShown());
    QCOMPARE(openStreams(*standin_).size(), 1);
    // The QPointer turns null when the server deletes the writer, which is how the test sees the
    // connection close.
    const QPointer<SseStreamWriter> writer = openStreams(*standin_).first();
    const Future<Unit> own = board.state()._handleYuleButtonType(board.category(kOwnCategory));
    // The replaced press must finish too; a future left pending by the cancelled stream would time
    // out here.
    QVERIFY(runUntil(scope.clock(), [&] { return own.isFinished() && streaming.isFinished(); }));
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 1"));
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("我的常用语"));
    // The stream's connection is closed and nothing of it arrives any more.
    QVERIFY(runUntil(scope.clock(), [&] { return writer.isNull(); }));
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 1"));
}

void TestEntertainmentBoardLines::tearDownLeavesNothingRunning() {
    ManualClockScope &scope = manualClock();
    InteractionSseRoutes routes;
    routes.install(standin_->api().httpServer());
    routes.queueScript(kChat, *SseScriptCatalogue::byName(QStringLiteral("hold")));
    // On the heap, so that the test can delete the board in the middle of a stream and then look
    // at what remains.
    auto *board = new YuleWindow(routeExtra());
    // Waiting for the script id as well gets the board's own script load out of the way before the
    // stream starts.
    QVERIFY(
        runUntil(scope.clock(), [&] { return board->railsLoaded() && board->state().scriptId(); }));
    board->state()._handleYuleButtonType(board->category(kSystemCategory));
    QVERIFY(runUntil(scope.clock(), [&] { return !openStreams(*standin_).isEmpty(); }));
    const QPointer<SseStreamWriter> writer = openStreams(*standin_).first();
    // An open dialog gives the tear-down a second thing to clear besides the stream.
    PageLiveSetting::showDialog(board->page, FromViewType::isFromYuleBoard);
    QVERIFY(OverlayDialog::isAnyOpen());
    QPointer<BoardViewModel> engine = &board->engine();
    delete board;
    QVERIFY(runUntil(scope.clock(), [&] { return writer.isNull() && engine.isNull(); }));
    drainEvents();
    // Plain event processing can hold back deleteLater() deletions requested at this loop level.
    // Sending them explicitly destroys those objects before their timers are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The clock is shared by the whole run, so this also counts timers that earlier tests left
    // armed.
    QCOMPARE(scope.clock().pendingTimers(), 0);
    QVERIFY(!OverlayDialog::isAnyOpen());
}

void TestEntertainmentBoardLines::standinLinesByType_data() {
    QTest::addColumn<qint64>("category");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<int>("lines");
    // The demo account owns one line in the system category besides the category's own.
    QTest::newRow("system-lines-of-system") << kSystemCategory << qint64(1) << 10;
    QTest::newRow("own-lines-of-system") << kSystemCategory << qint64(2) << 1;
    // Both kinds match, yet page 1 brings 10 lines, as many as type 1 does, and the test expects
    // none of them to be the account's.
    QTest::newRow("both-of-system") << kSystemCategory << qint64(0) << 10;
    QTest::newRow("system-lines-of-own") << kOwnCategory << qint64(1) << 0;
    QTest::newRow("own-lines-of-own") << kOwnCategory << qint64(2) << 3;
}

void TestEntertainmentBoardLines::standinLinesByType() {
    QFETCH(qint64, category);
    QFETCH(qint64, type);
    QFETCH(int, lines);
    // The line goes into the system category whichever row runs, so the own category keeps its
    // three.
    standin_->api().db().exec(QStringLiteral("INSERT INTO lines (category_id, user_id, content,"
                                             " weigh) VALUES (?, ?, '我的一句', 0)"),
                              {kSystemCategory, kDemoUser});
    const Future<ModelYuleFolderContent> loaded = Api::apiNewGetCategoryContent(category, 1, type);
    const Result<ModelYuleFolderContent> &page = waitFor(loaded);
    QVERIFY2(page.ok(), qPrintable(page.error()));
    QCOMPARE(page->list->size(), lines);
    // With type 2 each line must belong to the demo account, with 0 or 1 none may. An empty page
    // passes this loop unchecked, hence the size check before it.
    for (const ContentItem &line : *page->list)
        QCOMPARE(line.userId == kDemoUser, type == 2);
}

void TestEntertainmentBoardLines::standinAnswersALineAsScript() {
    // The lowest id is taken for the category's first line, whose text ends in 1 as the content
    // check expects.
    const qint64 line = standin_->api().db().scalar(
        QStringLiteral("SELECT MIN(id) FROM lines WHERE category_id = ?"), {kSystemCategory});
    const Future<WordItem> loaded = Api::apiWordDetail(line, 2);
    const Result<WordItem> &word = waitFor(loaded);
    QVERIFY2(word.ok(), qPrintable(word.error()));
    QCOMPARE(word->id, std::optional<qint64>(line));
    QCOMPARE(word->title, QStringLiteral("欢迎新人"));
    QCOMPARE(word->content, QStringLiteral("欢迎新人：感谢宝宝们的支持 1"));
    QCOMPARE(word->type, std::optional<qint64>(2));
    // Without the type the id is a script's, and another user's line is not found.
    standin_->api().db().exec(QStringLiteral("UPDATE lines SET user_id = 99 WHERE id = ?"), {line});
    QVERIFY(!waitFor(Api::apiWordDetail(line, 2)).ok());
}

void TestEntertainmentBoardLines::routeLineSeedsThePanelAndLoadsAsScript() {
    // The tapped line is an interaction line: the board asks for it with type 2.
    const QJsonObject line = standin_->api().db().selectOne(
        QStringLiteral("SELECT id, content FROM lines WHERE category_id = ? LIMIT 1"),
        {kOwnCategory});
    const qint64 id = line.value(QStringLiteral("id")).toInteger();
    // The route's text differs from the stored one, so the checks can tell the panel, seeded from
    // the route during construction, from the prompter, which receives the loaded content.
    YuleWindow board(routeExtra(id, PrompterType::board,
                                routeLine(id, QStringLiteral("开场白"), QStringLiteral("常用语"))));
    QCOMPARE(board.state().yuleText(), QStringLiteral("开场白"));
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("常用语"));
    QCOMPARE(board.page->yulePanel()->text(), QStringLiteral("开场白"));
    // QTRY_COMPARE turns the event loop but leaves the manual clock still, so the load must finish
    // without help from that clock.
    QTRY_COMPARE(board.state().scriptId(), std::optional<qint64>(id));
    QTRY_COMPARE(board.engine().content(), line.value(QStringLiteral("content")).toString());
    const QList<StandinRequestRecord> finds =
        standin_->requestsTo(QStringLiteral("/api/dialogue/find"));
    QCOMPARE(finds.size(), 1);
    QCOMPARE(QUrlQuery(finds.first().query).queryItemValue(QStringLiteral("type")),
             QStringLiteral("2"));
    QVERIFY(!board.page->pickButton()->isVisible());
}

QTEST_MAIN(TestEntertainmentBoardLines)
#include "tst_entertainment_board_lines.moc"
