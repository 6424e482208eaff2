// The interaction board in process against the stand-in: the route's line loaded as the
// script, the rails, category presses (the last one wins), the pop group, the splitter's
// clamp, the see-through background, keys and the toolbar of each mode.
#include "../api/standin_fixture.h"
#include "core/api/api.h"
#include "core/api/image_loader.h"
#include "core/utils/manual_clock.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "core/utils/window_frame_cache.h"
#include "core/window/window_manager.h"
#include "features/entertainment_board/entertainment_board_page.h"
#include "features/entertainment_board/entertainment_board_splitter.h"
#include "features/entertainment_board/entertainment_category_rail.h"
#include "features/entertainment_board/entertainment_pop_group.h"
#include "features/entertainment_board/entertainment_yule_panel.h"
#include "features/phrases_page/board/board_desktop_window_session.h"
#include "features/phrases_page/board/board_view_model.h"
#include "features/phrases_page/board/board_window_controls.h"
#include "features/phrases_page/pickers/widget_push_word.h"
#include "features/setting_page/page_live_setting.h"
#include "provider/provider_scope.h"
#include "provider/tavrin_setting_provider.h"
#include "realtime/interaction_sse_routes.h"
#include "realtime/sse_script_catalogue.h"
#include "realtime/sse_stream_writer.h"
#include "test_support.h"
#include "widgets/board/board_bottom_bar.h"
#include "widgets/board/board_script_list.h"
#include "widgets/board/widget_ai_word_render.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

namespace {

constexpr qint64 kDemoUser = 1;
constexpr qint64 kOwnCategory = 4; // "我的常用语", three own lines
constexpr qint64 kSystemCategory = 1;

// The program's window with the interaction board in it, the window manager following it.
struct YuleWindow {
    QWidget window;
    QPointer<EntertainmentBoardPage> page;
    explicit YuleWindow(const EntertainmentBoardRouteExtra &extra, QSize size = {900, 600}) {
        window.resize(size);
        page = new EntertainmentBoardPage(extra, &window);
        page->setGeometry(window.rect());
        WindowManager::instance().ensureInitialized(page);
        ToastLayer::instance().setHost(&window);
        window.show();
        QTest::qWaitForWindowExposed(&window);
    }
    ~YuleWindow() {
        delete page;
        ToastLayer::instance().setHost(nullptr);
        WindowManager::instance().resetForTests();
    }
    EntertainmentBoardPageState &state() { return page->state(); }
    BoardViewModel &engine() { return state().viewModel(); }
    bool ready() { return state().frame().config().has_value(); }
    bool railsLoaded() { return !state().leftCategories().isEmpty(); }
    void hover(bool inside) {
        QEvent event(inside ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(page, &event);
    }
    void key(int key, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(page, &press);
    }
    EntertainmentCategoryButton *button(qint64 categoryId) {
        for (EntertainmentCategoryRail *rail : {page->leftRail(), page->rightRail()})
            for (EntertainmentCategoryButton *button : rail->buttons())
                if (button->category().id == categoryId)
                    return button;
        return nullptr;
    }
    FolderItem category(qint64 id) {
        EntertainmentCategoryButton *found = button(id);
        return found ? found->category() : FolderItem();
    }
    QList<EntertainmentPopSegmentButton *> segments() {
        drainEvents(); // rebuilt groups delete their old buttons later
        return page->yulePanel()->popGroup()->segmentButtons();
    }
    EntertainmentPopSegmentButton *segment(const QString &label) {
        for (EntertainmentPopSegmentButton *button : segments())
            if (button->segment().label == label)
                return button;
        return nullptr;
    }
};

ContentItem routeLine(qint64 id, const QString &content, const QString &desc) {
    ContentItem line;
    line.id = id;
    line.content = content;
    Category category;
    category.desc = desc;
    line.category = category;
    return line;
}

EntertainmentBoardRouteExtra routeExtra(qint64 id = 1, PrompterType mode = PrompterType::board,
                                        const ContentItem &line = {}) {
    EntertainmentBoardRouteExtra extra;
    extra.contentId = id;
    extra.content = line;
    extra.mode = mode;
    return extra;
}

QString shownToast() {
    QLabel *label = ToastLayer::instance().currentText();
    return label ? label->text() : QString();
}

const QString kChat = QStringLiteral("/api/interaction/chat");

// Spins the event loop until done() holds, moving the manual clock on by the time the loop
// waited (at most 10 ms a turn): the stand-in answers on real time, and the program's own
// time-outs must not run ahead of it.
bool runUntil(ManualClock &clock, const std::function<bool()> &done, int timeoutMs = 10000) {
    QElapsedTimer total;
    total.start();
    while (!done() && total.elapsed() < timeoutMs) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        clock.advance(std::min<qint64>(10, std::max<qint64>(1, turn.elapsed())));
    }
    return done();
}

// The stream writers of the stand-in's open event-stream connections.
QList<QPointer<SseStreamWriter>> openStreams(StandinFixture &standin) {
    QList<QPointer<SseStreamWriter>> open;
    for (SseStreamWriter *writer : standin.api().httpServer().findChildren<SseStreamWriter *>())
        open.append(writer);
    return open;
}

SseScript lineScript(const QStringList &pieces) {
    SseScript script;
    script.pieces.append(SseScript::event("start", QStringLiteral("开始")));
    for (const QString &piece : pieces)
        script.pieces.append(SseScript::event("message", piece));
    script.pieces.append(SseScript::event("done", {}));
    return script;
}

// The busy box of a press (mounted on the toast layer) is up.
bool busyBoxShown() {
    return !ToastLayer::instance().overlays().isEmpty();
}

} // namespace

class TestEntertainmentBoard : public QObject {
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
    void railsDealShownCategoriesByPosition();
    void ownCategoryQueuesItsLines();
    void emptyOwnCategoryKeepsItsToast();
    void lastCategoryPressWins_data();
    void lastCategoryPressWins();
    void categoryWithoutIdLoadsNothing();
    void manyLinesBadge();
    void unreadableCategoryListLeavesRailsEmpty();
    void iconsFallBack_data();
    void iconsFallBack();
    void textFromOutsideIsPlainText();
    void prompterHeightIsClamped_data();
    void prompterHeightIsClamped();
    void zeroOpacityKeepsAHoverFloor();
    void storedOpacity_data();
    void storedOpacity();
    void missingContentAndCategory();
    void boardSizeIsWrittenSparingly();
    void keysPassOnceAndTapsFollowTheMode();
    void toolbarFollowsTheMode_data();
    void toolbarFollowsTheMode();
    void loopToastAndPin();
    void pickerOpensOnceAndLoadsThePick();

private:
    // One manual clock for the whole run: a request still in flight when a test ends keeps
    // timers armed on it.
    static ManualClockScope &manualClock() {
        static ManualClockScope *scope = new ManualClockScope;
        return *scope;
    }

    std::unique_ptr<StandinFixture> standin_;
};

void TestEntertainmentBoard::init() {
    manualClock();
    standin_ = std::make_unique<StandinFixture>();
    QVERIFY2(standin_->started(), qPrintable(standin_->error()));
    standin_->signInDemo();
}

void TestEntertainmentBoard::cleanup() {
    standin_.reset();
}

void TestEntertainmentBoard::systemCategoryStreamsALine() {
    ManualClockScope &scope = manualClock();
    InteractionSseRoutes routes;
    routes.install(standin_->api().httpServer());
    routes.queueScript(kChat, lineScript({QStringLiteral("欢迎"), QStringLiteral("新朋友！")}));
    routes.queueScript(kChat, lineScript({QStringLiteral("再来一句")}));
    YuleWindow board(routeExtra());
    QVERIFY(runUntil(scope.clock(), [&] { return board.railsLoaded(); }));
    board.engine().play();
    const Future<Unit> pressed =
        board.state()._handleYuleButtonType(board.category(kSystemCategory));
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
    QVERIFY(!board.segment(QStringLiteral("弹我的"))->isEnabled());
    // Each "弹系统" asks for one more line, which replaces the text.
    QTest::mouseClick(system, Qt::LeftButton);
    QVERIFY(busyBoxShown());
    QVERIFY(runUntil(scope.clock(), [&] {
        return board.state().yuleText() == QStringLiteral("再来一句") && !busyBoxShown();
    }));
    QCOMPARE(routes.requests().size(), 2);
}

void TestEntertainmentBoard::streamThatBringsNothingPlaysNothing() {
    ManualClockScope &scope = manualClock();
    InteractionSseRoutes routes;
    routes.install(standin_->api().httpServer());
    routes.queueScript(kChat, lineScript({}));
    YuleWindow board(routeExtra());
    QVERIFY(runUntil(scope.clock(), [&] { return board.railsLoaded(); }));
    const Future<Unit> pressed =
        board.state()._handleYuleButtonType(board.category(kSystemCategory));
    QVERIFY(runUntil(scope.clock(), [&] { return pressed.isFinished(); }));
    QCOMPARE(board.state().yuleText(), QString());
    QVERIFY(!busyBoxShown());
    scope.clock().advance(1000);
    drainEvents();
    QVERIFY(!board.engine().isYuleTicking());
}

void TestEntertainmentBoard::laterPressCancelsTheStream() {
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
    QVERIFY(!busyBoxShown());
    QCOMPARE(openStreams(*standin_).size(), 1);
    const QPointer<SseStreamWriter> writer = openStreams(*standin_).first();
    const Future<Unit> own = board.state()._handleYuleButtonType(board.category(kOwnCategory));
    QVERIFY(runUntil(scope.clock(), [&] { return own.isFinished() && streaming.isFinished(); }));
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 1"));
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("我的常用语"));
    // The stream's connection is closed and nothing of it arrives any more.
    QVERIFY(runUntil(scope.clock(), [&] { return writer.isNull(); }));
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 1"));
}

void TestEntertainmentBoard::tearDownLeavesNothingRunning() {
    ManualClockScope &scope = manualClock();
    InteractionSseRoutes routes;
    routes.install(standin_->api().httpServer());
    routes.queueScript(kChat, *SseScriptCatalogue::byName(QStringLiteral("hold")));
    auto *board = new YuleWindow(routeExtra());
    QVERIFY(
        runUntil(scope.clock(), [&] { return board->railsLoaded() && board->state().scriptId(); }));
    board->state()._handleYuleButtonType(board->category(kSystemCategory));
    QVERIFY(runUntil(scope.clock(), [&] { return !openStreams(*standin_).isEmpty(); }));
    const QPointer<SseStreamWriter> writer = openStreams(*standin_).first();
    PageLiveSetting::showDialog(board->page, FromViewType::isFromYuleBoard);
    QVERIFY(OverlayDialog::isAnyOpen());
    QPointer<BoardViewModel> engine = &board->engine();
    delete board;
    QVERIFY(runUntil(scope.clock(), [&] { return writer.isNull() && engine.isNull(); }));
    drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(scope.clock().pendingTimers(), 0);
    QVERIFY(!OverlayDialog::isAnyOpen());
}

void TestEntertainmentBoard::standinLinesByType_data() {
    QTest::addColumn<qint64>("category");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<int>("lines");
    // The demo account owns one line in the system category besides the category's own.
    QTest::newRow("system-lines-of-system") << kSystemCategory << qint64(1) << 10;
    QTest::newRow("own-lines-of-system") << kSystemCategory << qint64(2) << 1;
    QTest::newRow("both-of-system") << kSystemCategory << qint64(0) << 10;
    QTest::newRow("system-lines-of-own") << kOwnCategory << qint64(1) << 0;
    QTest::newRow("own-lines-of-own") << kOwnCategory << qint64(2) << 3;
}

void TestEntertainmentBoard::standinLinesByType() {
    QFETCH(qint64, category);
    QFETCH(qint64, type);
    QFETCH(int, lines);
    standin_->api().db().exec(QStringLiteral("INSERT INTO lines (category_id, user_id, content,"
                                             " weigh) VALUES (?, ?, '我的一句', 0)"),
                              {kSystemCategory, kDemoUser});
    const Future<ModelYuleFolderContent> loaded = Api::apiNewGetCategoryContent(category, 1, type);
    const Result<ModelYuleFolderContent> &page = waitFor(loaded);
    QVERIFY2(page.ok(), qPrintable(page.error()));
    QCOMPARE(page->list->size(), lines);
    for (const ContentItem &line : *page->list)
        QCOMPARE(line.userId == kDemoUser, type == 2);
}

void TestEntertainmentBoard::standinAnswersALineAsScript() {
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

void TestEntertainmentBoard::routeLineSeedsThePanelAndLoadsAsScript() {
    // The tapped line is an interaction line: the board asks for it with type 2.
    const QJsonObject line = standin_->api().db().selectOne(
        QStringLiteral("SELECT id, content FROM lines WHERE category_id = ? LIMIT 1"),
        {kOwnCategory});
    const qint64 id = line.value(QStringLiteral("id")).toInteger();
    YuleWindow board(routeExtra(id, PrompterType::board,
                                routeLine(id, QStringLiteral("开场白"), QStringLiteral("常用语"))));
    QCOMPARE(board.state().yuleText(), QStringLiteral("开场白"));
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("常用语"));
    QCOMPARE(board.page->yulePanel()->text(), QStringLiteral("开场白"));
    QTRY_COMPARE(board.state().scriptId(), std::optional<qint64>(id));
    QTRY_COMPARE(board.engine().content(), line.value(QStringLiteral("content")).toString());
    const QList<StandinRequestRecord> finds =
        standin_->requestsTo(QStringLiteral("/api/dialogue/find"));
    QCOMPARE(finds.size(), 1);
    QCOMPARE(QUrlQuery(finds.first().query).queryItemValue(QStringLiteral("type")),
             QStringLiteral("2"));
    QVERIFY(!board.page->pickButton()->isVisible());
}

void TestEntertainmentBoard::railsDealShownCategoriesByPosition() {
    for (const char *title : {"新分类甲", "新分类乙"})
        standin_->api().db().exec(
            QStringLiteral("INSERT INTO categories (user_id, title, description, weigh, icon,"
                           " detail_icon, is_system, is_show) VALUES (?, ?, '', 0, '', '', 0, 1)"),
            {kDemoUser, QString::fromUtf8(title)});
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    const auto ids = [](const QList<FolderItem> &list) {
        QList<qint64> out;
        for (const FolderItem &item : list)
            out.append(item.id.value_or(-1));
        return out;
    };
    // Shown in the server's order 1, 2, 4, 5, 6; category 3 is hidden.
    QCOMPARE(ids(board.state().leftCategories()), (QList<qint64>{1, 4, 6}));
    QCOMPARE(ids(board.state().rightCategories()), (QList<qint64>{2, 5}));
    QCOMPARE(board.page->leftRail()->buttons().size(), 3);
    QCOMPARE(board.page->rightRail()->width(), EntertainmentCategoryRail::kWidth);
}

void TestEntertainmentBoard::ownCategoryQueuesItsLines() {
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    QTRY_VERIFY(board.state().scriptId());
    board.engine().play();
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    QCOMPARE(board.engine().playerState(), PlayerState::pause);
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("我的常用语"));
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 1"));
    QVERIFY(board.button(kOwnCategory)->isSelected());
    QVERIFY(!board.button(kSystemCategory)->isSelected());
    QVERIFY(!busyBoxShown());

    EntertainmentPopSegmentButton *mine = board.segment(QStringLiteral("弹我的"));
    QVERIFY(mine);
    QCOMPARE(board.segments().size(), 1); // an own category has no "弹系统"
    QCOMPARE(mine->segment().badge(), std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(mine->toolTip(), QStringLiteral("弹我的（剩余 2 条）"));
    QTest::mouseClick(mine, Qt::LeftButton);
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 2"));
    QTest::mouseClick(board.segment(QStringLiteral("弹我的")), Qt::LeftButton);
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 3"));
    mine = board.segment(QStringLiteral("弹我的"));
    QVERIFY(!mine->isEnabled());
    QCOMPARE(mine->toolTip(), QStringLiteral("弹我的：暂无内容"));
    QCOMPARE(mine->segment().badge(), std::nullopt);
    QTest::mouseClick(mine, Qt::LeftButton);
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 3"));
    QCOMPARE(board.page->yulePanel()->text(), board.state().yuleText());
}

void TestEntertainmentBoard::emptyOwnCategoryKeepsItsToast() {
    standin_->api().db().exec(QStringLiteral("DELETE FROM lines WHERE category_id = ?"),
                              {kOwnCategory});
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    // Our busy box is gone, the toast of the press stays on screen.
    QCOMPARE(shownToast(), QStringLiteral("该分类下没有数据"));
    QVERIFY(!busyBoxShown());
    QVERIFY(!board.segment(QStringLiteral("弹我的"))->isEnabled());
    QCOMPARE(board.state().yuleText(), QString());
}

void TestEntertainmentBoard::lastCategoryPressWins_data() {
    QTest::addColumn<bool>("olderAnswersLast");
    QTest::newRow("answers-in-order") << false;
    QTest::newRow("older-answer-arrives-last") << true;
}

void TestEntertainmentBoard::lastCategoryPressWins() {
    QFETCH(bool, olderAnswersLast);
    // Two own categories with one line each.
    StandinDb &db = standin_->api().db();
    for (int n : {7, 8}) {
        db.exec(QStringLiteral("INSERT INTO categories (id, user_id, title, description, weigh,"
                               " icon, detail_icon, is_system, is_show) VALUES (?, ?, ?, '', 0,"
                               " '', '', 0, 1)"),
                {n, kDemoUser, QStringLiteral("分类%1").arg(n)});
        db.exec(QStringLiteral("INSERT INTO lines (category_id, user_id, content, weigh) VALUES"
                               " (?, ?, ?, 1)"),
                {n, kDemoUser, QStringLiteral("分类%1的台词").arg(n)});
    }
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    // The replies wait until the test sends them, in the order the row asks for.
    QList<std::function<void()>> replies;
    standin_->api().setScheduler(
        [&replies](int, QObject *, std::function<void()> send) { replies.append(send); });
    standin_->api().setReplyDelay(QStringLiteral("/api/interaction/getUserList"), 1);
    const Future<Unit> first = board.state()._handleYuleButtonType(board.category(7));
    const Future<Unit> second = board.state()._handleYuleButtonType(board.category(8));
    QTRY_COMPARE(replies.size(), 2);
    if (olderAnswersLast) {
        replies[1]();
        waitFor(second);
        replies[0]();
    } else {
        replies[0]();
        replies[1]();
    }
    waitFor(first);
    waitFor(second);
    QCOMPARE(board.state().selectedCategory()->id, std::optional<qint64>(8));
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("分类8"));
    QCOMPARE(board.state().yuleText(), QStringLiteral("分类8的台词"));
    QVERIFY(board.state().userLines().isEmpty());
    QVERIFY(board.button(8)->isSelected());
    QVERIFY(!board.button(7)->isSelected());
}

void TestEntertainmentBoard::categoryWithoutIdLoadsNothing() {
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    FolderItem noId;
    noId.title = QStringLiteral("无编号");
    noId.isSystem = 1;
    waitFor(board.state()._handleYuleButtonType(noId));
    QVERIFY(standin_->requestsTo(QStringLiteral("/api/interaction/getUserList")).isEmpty());
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("无编号"));
    QVERIFY(standin_->log().contains(QStringLiteral("互动分类缺少 id")));
    QVERIFY(!busyBoxShown());
}

void TestEntertainmentBoard::manyLinesBadge() {
    StandinDb &db = standin_->api().db();
    db.transaction([&] {
        for (int n = 4; n <= 120; ++n)
            db.exec(QStringLiteral("INSERT INTO lines (category_id, user_id, content, weigh)"
                                   " VALUES (?, ?, ?, 0)"),
                    {kOwnCategory, kDemoUser, QStringLiteral("第%1条").arg(n)});
        return true;
    });
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    EntertainmentPopSegmentButton *mine = board.segment(QStringLiteral("弹我的"));
    QCOMPARE(mine->segment().badge(), std::optional<QString>(QStringLiteral("99+")));
    QCOMPARE(mine->toolTip(), QStringLiteral("弹我的（剩余 119 条）"));
}

void TestEntertainmentBoard::unreadableCategoryListLeavesRailsEmpty() {
    // is_system must be an integer: a text fails the whole reply, and the board stays usable.
    StandinFault fault;
    fault.body =
        QJsonDocument(
            QJsonObject{{QStringLiteral("code"), 1},
                        {QStringLiteral("msg"), QStringLiteral("ok")},
                        {QStringLiteral("time"), 0},
                        {QStringLiteral("data"),
                         QJsonObject{{QStringLiteral("showList"),
                                      QJsonArray{QJsonObject{
                                          {QStringLiteral("id"), 1},
                                          {QStringLiteral("title"), QStringLiteral("甲")},
                                          {QStringLiteral("is_system"), QStringLiteral("1")}}}}}}})
            .toJson();
    standin_->api().injectFault(QStringLiteral("/api/interaction/cateList"), fault);
    YuleWindow board(routeExtra());
    QTRY_VERIFY(standin_->log().contains(QStringLiteral("获取互动分类失败")));
    QVERIFY(board.state().leftCategories().isEmpty());
    QVERIFY(board.page->leftRail()->buttons().isEmpty());
    QTRY_VERIFY(board.state().scriptId());
}

void TestEntertainmentBoard::iconsFallBack_data() {
    QTest::addColumn<QString>("address"); // a path is served by the stand-in
    QTest::addColumn<bool>("fallback");
    QTest::newRow("none") << QString() << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << true;
    QTest::newRow("plain-http") << QStringLiteral("http://127.0.0.1/icons/1.png") << true;
    QTest::newRow("not-a-picture") << QStringLiteral("/images/not-image.png") << true;
    QTest::newRow("broken") << QStringLiteral("/images/broken.png") << true;
    QTest::newRow("30000x30000") << QStringLiteral("/images/huge.png") << true;
    QTest::newRow("picture") << QStringLiteral("/images/good.png") << false;
}

void TestEntertainmentBoard::iconsFallBack() {
    QFETCH(QString, address);
    QFETCH(bool, fallback);
    standin_->api().db().exec(QStringLiteral("UPDATE categories SET detail_icon = ?"), {address});
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    EntertainmentCategoryButton *button = board.button(kSystemCategory);
    QVERIFY(button);
    // The button's load has ended once the shared loader's answer for the address has.
    const QString full =
        address.startsWith(QLatin1Char('/')) ? standin_->api().origin() + address : address;
    const Future<QImage> loaded = ImageLoader::instance().load(full);
    QCOMPARE(waitFor(loaded).ok(), !fallback);
    drainEvents();
    QCOMPARE(button->showsFallback(), fallback);
    QVERIFY(!button->grab().toImage().isNull());
}

void TestEntertainmentBoard::textFromOutsideIsPlainText() {
    const QString markup = QStringLiteral("<b>加粗</b><img src=\"file:///dev/zero\">");
    standin_->api().db().exec(QStringLiteral("UPDATE categories SET title = ? WHERE id = ?"),
                              {markup, kOwnCategory});
    standin_->api().db().exec(QStringLiteral("UPDATE lines SET content = ? WHERE category_id = ?"),
                              {markup, kOwnCategory});
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    QCOMPARE(board.page->yulePanel()->defaultTitle()->shownText(), markup);
    QCOMPARE(board.page->yulePanel()->list().segmentCount(), 1);
    QCOMPARE(board.page->yulePanel()->text(), markup);
    QVERIFY(board.button(kOwnCategory)->shownTitle().startsWith(QStringLiteral("<")));
}

void TestEntertainmentBoard::prompterHeightIsClamped_data() {
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<qreal>("afterFrame");
    QTest::addColumn<qreal>("dragUp");
    QTest::addColumn<qreal>("dragDown");
    QTest::newRow("600") << 600 << 220.0 << 50.0 << 370.0;
    QTest::newRow("300") << 300 << 70.0 << 50.0 << 70.0;
    QTest::newRow("1000") << 1000 << 1000 * 11 / 30.0 << 50.0 << 770.0;
}

void TestEntertainmentBoard::prompterHeightIsClamped() {
    QFETCH(int, windowHeight);
    QFETCH(qreal, afterFrame);
    QFETCH(qreal, dragUp);
    QFETCH(qreal, dragDown);
    YuleWindow board(routeExtra(), QSize(700, windowHeight));
    QCOMPARE(board.state().prompterHeight(),
             std::min<qreal>(320, std::max<qreal>(50, windowHeight - 230)));
    QTRY_VERIFY(board.state().scriptId());
    QCOMPARE(board.state().prompterHeight(), afterFrame);
    QCOMPARE(board.page->prompterArea()->height(), qRound(afterFrame));
    board.state().dragSplitter(-5000);
    QCOMPARE(board.state().prompterHeight(), dragUp);
    board.state().dragSplitter(5000);
    QCOMPARE(board.state().prompterHeight(), dragDown);
    // A smaller window pulls the area back at once, not only at the next drag.
    board.window.resize(700, 300);
    board.page->setGeometry(board.window.rect());
    QCOMPARE(board.state().prompterHeight(), std::min<qreal>(dragDown, 70));
    QVERIFY(board.page->yulePanel()->geometry().bottom() <= board.page->height());
    QVERIFY(board.page->yulePanel()->height() > 100);
    // The splitter drag itself.
    EntertainmentBoardSplitter *splitter = board.page->splitter();
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(20, 8));
    QVERIFY(board.state().splitterDragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(20, -12), splitter->mapToGlobal(QPointF(20, -12)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(splitter, &move);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(20, -12));
    QVERIFY(!board.state().splitterDragging());
    QCOMPARE(board.state().prompterHeight(), 50.0);
}

void TestEntertainmentBoard::zeroOpacityKeepsAHoverFloor() {
    waitFor(SystemAbility::saveLocalStorage(QStringLiteral("board_bg_opacity"), qint64(0)));
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.ready());
    QCOMPARE(board.state().frame().bgOpacity(), 0.0);
    QImage image(board.page->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    board.page->render(&image, {}, {}, QWidget::DrawWindowBackground);
    QCOMPARE(qAlpha(image.pixel(board.page->width() / 2, board.page->height() - 5)),
             EntertainmentBoardPage::kHoverFloorAlpha);
}

void TestEntertainmentBoard::storedOpacity_data() {
    QTest::addColumn<PreferenceValue>("stored");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("text") << PreferenceValue(QStringLiteral("35")) << 0.35;
    QTest::newRow("above-100") << PreferenceValue(qint64(250)) << 1.0;
    QTest::newRow("negative") << PreferenceValue(qint64(-5)) << 0.0;
    QTest::newRow("not-a-number") << PreferenceValue(QStringLiteral("abc")) << 0.7;
}

void TestEntertainmentBoard::storedOpacity() {
    QFETCH(PreferenceValue, stored);
    QFETCH(qreal, expected);
    waitFor(SystemAbility::saveLocalStorage(QStringLiteral("board_bg_opacity"), stored));
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.ready());
    QCOMPARE(board.state().frame().bgOpacity(), expected);
}

void TestEntertainmentBoard::missingContentAndCategory() {
    // A route line without content or category: an empty panel without a header.
    ContentItem bare;
    bare.id = 1;
    YuleWindow board(routeExtra(1, PrompterType::board, bare));
    QTRY_VERIFY(board.railsLoaded());
    QCOMPARE(board.state().yuleText(), QString());
    QCOMPARE(board.state().yuleTitle(), QString());
    QVERIFY(!board.page->yulePanel()->header()->isVisible());
    // An own line without content, and one whose category is gone, show as empty text.
    StandinDb &db = standin_->api().db();
    db.exec(QStringLiteral("UPDATE lines SET content = NULL WHERE category_id = ?"),
            {kOwnCategory});
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    QCOMPARE(board.state().yuleText(), QString());
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("我的常用语"));
    QVERIFY(board.page->yulePanel()->header()->isVisible());
    QCOMPARE(board.page->yulePanel()->list().segmentCount(), 0);
}

void TestEntertainmentBoard::boardSizeIsWrittenSparingly() {
    ManualClock &clock = manualClock().clock();
    YuleWindow board(routeExtra());
    QVERIFY(runUntil(clock, [&] { return board.state().scriptId().has_value(); }));
    const int before = BoardDesktopWindowSession::boardSizeWrites();
    // A resize drag: an event every 10 ms for 300 ms.
    for (int step = 1; step <= 30; ++step) {
        board.window.resize(900 + 3 * step, 600 + step);
        drainEvents();
        clock.advance(10);
    }
    QVERIFY(BoardDesktopWindowSession::boardSizeWrites() - before <= 1);
    clock.advance(BoardDesktopWindowSession::kPersistIntervalMs);
    drainEvents();
    const int afterDrag = BoardDesktopWindowSession::boardSizeWrites();
    QVERIFY(afterDrag - before >= 1 && afterDrag - before <= 2);
    // The last size of the drag is the one kept (full screen: the window-manager test).
    QCOMPARE(WindowFrameCache::loadBoardSession(), std::optional<QSizeF>(QSizeF(990, 630)));
}

void TestEntertainmentBoard::keysPassOnceAndTapsFollowTheMode() {
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.state().scriptId());
    QTRY_VERIFY(!board.engine().content().isEmpty());
    board.key(Qt::Key_Space);
    QCOMPARE(board.engine().playerState(), PlayerState::playing);
    for (int i = 0; i < 4; ++i)
        board.key(Qt::Key_Space, true);
    QCOMPARE(board.engine().playerState(), PlayerState::playing);
    QVERIFY(standin_->log().contains(QStringLiteral("蓝牙提词板 Space")));
    board.key(Qt::Key_Escape);
    QVERIFY(board.page && board.page->isVisible());
    QTest::mouseClick(&board.page->textView()->list(), Qt::LeftButton, {}, QPoint(50, 60));
    QCOMPARE(board.engine().playerState(), PlayerState::pause);
    board.hover(true);
    for (QAbstractButton *button : board.page->findChildren<QAbstractButton *>())
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);

    YuleWindow following(routeExtra(1, PrompterType::ai_remote));
    QTRY_VERIFY(following.state().scriptId());
    QTest::mouseClick(&following.page->textView()->list(), Qt::LeftButton, {}, QPoint(50, 60));
    QCOMPARE(following.engine().playerState(), PlayerState::stop);
}

void TestEntertainmentBoard::toolbarFollowsTheMode_data() {
    QTest::addColumn<PrompterType>("mode");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("voicePills");
    const QStringList always = {QStringLiteral("重播"), QStringLiteral("切换台词"),
                                QStringLiteral("文字设置"), QStringLiteral("辅助线"),
                                QStringLiteral("透明悬浮")};
    QTest::newRow("board") << PrompterType::board
                           << (QStringList{QStringLiteral("开始滚动"), QStringLiteral("循环")} +
                               always)
                           << true;
    QTest::newRow("ai") << PrompterType::ai << always << true;
    QTest::newRow("ai_remote") << PrompterType::ai_remote << always << false;
}

void TestEntertainmentBoard::toolbarFollowsTheMode() {
    QFETCH(PrompterType, mode);
    QFETCH(QStringList, shown);
    QFETCH(bool, voicePills);
    YuleWindow board(routeExtra(1, mode));
    QTRY_VERIFY(board.state().scriptId()); // the engine has started in its mode
    board.hover(true);
    QVERIFY(board.page->bottomBar()->isVisible());
    QCOMPARE(board.page->bottomBar()->height(), BoardBottomBar::kHeight);
    QStringList labels;
    for (BoardBottomBarAction *chip : board.page->findChildren<BoardBottomBarAction *>())
        if (!chip->isHidden())
            labels.append(chip->text());
    QCOMPARE(labels, shown);
    QCOMPARE(!board.page->voicePills()->isHidden(), voicePills);
    board.hover(false);
    QVERIFY(!board.page->bottomBar()->isVisible());
    QVERIFY(!board.page->windowControls()->isVisible());
}

void TestEntertainmentBoard::loopToastAndPin() {
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.state().scriptId());
    QTRY_VERIFY(board.state().frame().isAlwaysOnTop());
    board.hover(true);
    board.page->_handleButtonType(ButtonType::circle);
    QCOMPARE(shownToast(), QStringLiteral("循环滚动已开"));
    QVERIFY(board.engine().isLoop());
    QVERIFY(board.page->chip(QStringLiteral("循环"))->isActive());
    board.page->_handleButtonType(ButtonType::circle);
    QCOMPARE(shownToast(), QStringLiteral("循环滚动已关"));
    BoardWindowControls *controls = board.page->windowControls();
    QCOMPARE(controls->pin()->toolTip(), QStringLiteral("取消置顶"));
    QTest::mouseClick(controls->pin(), Qt::LeftButton);
    QVERIFY(!WindowManager::instance().isAlwaysOnTop());
    QCOMPARE(controls->pin()->toolTip(), QStringLiteral("置顶"));
    QTest::mouseClick(controls->pin(), Qt::LeftButton);
    QVERIFY(board.state().frame().isAlwaysOnTop());
    // Pinned, entering full screen unpins; leaving it does not pin again.
    QTest::mouseClick(controls->fullScreenButton(), Qt::LeftButton);
    QVERIFY(WindowManager::instance().isFullScreen());
    QVERIFY(!board.state().frame().isAlwaysOnTop());
    QTest::mouseClick(controls->fullScreenButton(), Qt::LeftButton);
    QVERIFY(!WindowManager::instance().isFullScreen());
    QVERIFY(!board.state().frame().isAlwaysOnTop());
}

void TestEntertainmentBoard::pickerOpensOnceAndLoadsThePick() {
    ManualClock &clock = manualClock().clock();
    YuleWindow board(routeExtra(), QSize(1000, 700));
    QVERIFY(runUntil(clock, [&] { return board.engine().lastLoadApplied(); }));
    board.hover(true);
    BoardBottomBarAction *change = board.page->chip(QStringLiteral("切换台词"));
    QTest::mouseClick(change, Qt::LeftButton);
    clock.advance(200);
    QTest::mouseClick(change, Qt::LeftButton);
    clock.advance(EntertainmentBoardPageState::kPickerDebounceMs);
    drainEvents();
    QCOMPARE(board.window.findChildren<WidgetPushWord *>().size(), 1);
    QVERIFY(OverlayDialog::isAnyOpen());
    // A pick of one element: that script, no folder chip.
    standin_->api().clearRequests();
    board.state().applyPickedScript({5});
    QVERIFY(runUntil(clock, [&] { return board.engine().id() == 5; }));
    QCOMPARE(board.state().scriptId(), std::optional<qint64>(5));
    const QList<StandinRequestRecord> finds =
        standin_->requestsTo(QStringLiteral("/api/dialogue/find"));
    QCOMPARE(finds.size(), 1);
    QVERIFY(!QUrlQuery(finds.first().query).hasQueryItem(QStringLiteral("type")));
}

QTEST_MAIN(TestEntertainmentBoard)
#include "tst_entertainment_board.moc"
