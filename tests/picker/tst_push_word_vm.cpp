#include "core/api/dio_manager.h"
#include "core/utils/manual_clock.h"
#include "core/utils/system_ability.h"
#include "features/phrases_page/pickers/widget_push_word_vm.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QUrlQuery>

namespace {
void dropRequestsInFlight() {
    DioManager::getInstance().resetForTests();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
}

const QString kList = QStringLiteral("/api/dialogue/index");
const QString kFolders = QStringLiteral("/api/folder/index");

// The stand-in API with the demo account signed in, its held-back replies running on the
// manual clock.
struct Picker {
    ManualClockScope clock;
    StandinFixture standin;
    // The tests declare their view model after the Picker, so it is already destroyed when the
    // remaining requests are dropped here.
    ~Picker() { dropRequestsInFlight(); }

    Picker() {
        standin.signInDemo();
        standin.api().setScheduler([](int ms, QObject *context, std::function<void()> send) {
            Clock::singleShot(ms, context, std::move(send));
        });
    }

    // Lets the program's requests reach the stand-in, so a held-back reply is timed from there.
    void waitForListRequests(int count) {
        QTRY_COMPARE_WITH_TIMEOUT(int(standin.requestsTo(kList).size()), count, 10000);
    }

    QUrlQuery lastListQuery() const { return QUrlQuery(standin.requestsTo(kList).last().query); }

    // Scripts enough for several pages in the first folder.
    void addScripts(int count) {
        for (int n = 0; n < count; ++n)
            standin.api().db().exec(
                QStringLiteral("INSERT INTO dialogues (user_id, folder_id, title, content,"
                               " description, weigh, num, create_time, update_time) VALUES"
                               " (1, 1, ?, '', '', 0, ?, '2026-01-01 10:00:00',"
                               " '2026-01-01 10:00:00')"),
                {QStringLiteral("加场 %1").arg(n), 100 + n});
    }
};

// A picker that has shown its first page.
std::unique_ptr<WidgetPushWordVm> ready(Picker &) {
    auto vm = std::make_unique<WidgetPushWordVm>();
    vm->init();
    waitUntil([&vm] { return !vm->items().isEmpty() && !vm->loading(); });
    if (vm->items().isEmpty())
        qFatal("the picker did not load");
    return vm;
}

// A script without a folder counts as 0. Comparing the result with {2} therefore proves that there
// is at least one script and that all of them are in folder 2.
QSet<qint64> foldersOf(const QList<WordItem> &items) {
    QSet<qint64> folders;
    for (const WordItem &item : items)
        folders.insert(item.folderId.value_or(0));
    return folders;
}

// Puts raw JSON into a successful envelope for the next list request; later requests get ordinary
// replies again. Call it after ready(), or the first page would use it up.
void replyOnce(Picker &p, const QByteArray &data) {
    p.standin.api().injectFault(kList,
                                {200, R"({"code":1,"msg":"ok","time":1,"data":)" + data + "}"});
}
} // namespace

class TestPushWordVm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithAllFoldersAndTheFirstPage() {
        Picker p;
        // Stored before the view model is made, so that isMemory() can be checked right after
        // init() without waiting.
        QVERIFY(
            waitFor(SystemAbility::saveLocalStorage(QStringLiteral("isMemoryHasRead"), true)).ok());
        WidgetPushWordVm vm;
        vm.init();
        QVERIFY(vm.isMemory());
        QTRY_VERIFY_WITH_TIMEOUT(vm.items().size() == 14 && !vm.loading(), 10000);
        QStringList titles;
        for (const ModelFolder &folder : vm.folders())
            titles << folder.title;
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("全部"), QStringLiteral("直播话术"),
                              QStringLiteral("短视频口播"), QStringLiteral("Weekly notes")}));
        // The entry for all folders carries the id 0, but folderId() turns it into nothing, which
        // is why the query has no folder_id instead of a 0.
        QCOMPARE(vm.folders().first().id, std::optional<qint64>(0));
        QCOMPARE(vm.folderIndex(), 0);
        QCOMPARE(vm.folderId(), std::nullopt);
        QCOMPARE(vm.page(), 1);
        QCOMPARE(vm.lastPage(), 1);
        const QUrlQuery query = p.lastListQuery();
        QCOMPARE(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("15"));
        QCOMPARE(query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QVERIFY(!query.hasQueryItem(QStringLiteral("folder_id")));
        QVERIFY(!query.hasQueryItem(QStringLiteral("keyword")));
    }

    void theMemorySwitchIsStored() {
        Picker p;
        auto vm = ready(p);
        QVERIFY(!vm->isMemory()); // nothing stored: off
        vm->updateMemory(true);
        QVERIFY(vm->isMemory());
        // The switch itself changes at once while the stored value may follow later, so only the
        // latter is waited for.
        QTRY_COMPARE(SystemAbility::getLocalStorage<bool>(QStringLiteral("isMemoryHasRead")),
                     std::optional<bool>(true));
    }

    void choosingAFolderStartsOverWithAnEmptyKeyword() {
        Picker p;
        p.addScripts(20);
        auto vm = ready(p);
        vm->loadPage(2);
        QTRY_VERIFY(vm->page() == 2 && !vm->loading());
        // Setting a keyword sends nothing by itself. The count taken next is therefore the state
        // before the folder change.
        vm->setKeyword(QStringLiteral("开场"));
        const int sent = p.standin.requestsTo(kList).size();
        vm->setFolderIndex(2);
        QCOMPARE(vm->page(), 1);
        QVERIFY(vm->items().isEmpty()); // cleared before the request
        QTRY_VERIFY(!vm->loading() && vm->items().size() == 3);
        QCOMPARE(foldersOf(vm->items()), QSet<qint64>{2});
        QCOMPARE(vm->folderId(), std::optional<qint64>(2));
        // The keyword is empty but present, so the request still carries the parameter.
        // queryItemValue() gives an empty string for a missing item too, hence the separate
        // hasQueryItem() check.
        QCOMPARE(vm->keyword(), std::optional<QString>(QString()));
        const QUrlQuery query = p.lastListQuery();
        QCOMPARE(query.queryItemValue(QStringLiteral("folder_id")), QStringLiteral("2"));
        QVERIFY(query.hasQueryItem(QStringLiteral("keyword")));
        QCOMPARE(query.queryItemValue(QStringLiteral("keyword")), QString());
        QCOMPARE(p.standin.requestsTo(kList).size(), sent + 1);
        vm->setFolderIndex(2); // the chosen chip again: nothing
        vm->setFolderIndex(0); // "全部" sends no folder
        // All 34 scripts are in reach again, and 15 of them fill the page.
        QTRY_VERIFY(!vm->loading() && vm->items().size() == 15);
        QVERIFY(!p.lastListQuery().hasQueryItem(QStringLiteral("folder_id")));
    }

    // The limit is 20 UTF-16 units, and the emoji takes two. After 19 letters it would fill units
    // 20 and 21, so the cut drops it whole and keeps 19. After 18 letters it ends at unit 20 and
    // stays.
    void keywordIsCut_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        const QString a19(19, QLatin1Char('a'));
        const QString smile = QStringLiteral("😀");
        QTest::newRow("25-characters")
            << QString(25, QLatin1Char('k')) << QString(20, QLatin1Char('k'));
        QTest::newRow("exactly-20")
            << QString(20, QLatin1Char('k')) << QString(20, QLatin1Char('k'));
        QTest::newRow("pair-across-the-cut") << a19 + smile + QStringLiteral("bc") << a19;
        QTest::newRow("pair-before-the-cut")
            << QString(18, QLatin1Char('a')) + smile + QStringLiteral("xyz")
            << QString(18, QLatin1Char('a')) + smile;
        QTest::newRow("empty") << QString() << QString();
    }
    void keywordIsCut() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        WidgetPushWordVm vm;
        vm.setKeyword(typed);
        QCOMPARE(vm.keyword().value_or(QString()), kept);
        // Empty input leaves no keyword at all, unlike a folder change, which leaves an empty one.
        QCOMPARE(vm.keyword().has_value(), !typed.isEmpty());
    }

    // Wildcards of the database's search are searched for as they are.
    void keywordsWithWildcardsAreLiteral_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("found");
        // Each keyword would find more if it were taken as a pattern: "a_b" would also match the
        // "axb" title, and "%" alone would match everything.
        QTest::newRow("percent") << "100%" << 1;
        QTest::newRow("underscore") << "a_b" << 1;
        QTest::newRow("backslash") << "c\\d" << 1;
        QTest::newRow("percent-alone-matches-only-itself") << "%" << 1;
    }
    void keywordsWithWildcardsAreLiteral() {
        QFETCH(QString, keyword);
        QFETCH(int, found);
        Picker p;
        for (const char *title : {"满减100%", "a_b 清单", "路径 c\\d", "axb 清单", "c/d"})
            p.standin.api().db().exec(
                QStringLiteral("INSERT INTO dialogues (user_id, folder_id, title, content, weigh,"
                               " num) VALUES (1, 3, ?, '', 0, 0)"),
                {QString::fromUtf8(title)});
        auto vm = ready(p);
        vm->setKeyword(keyword);
        vm->refresh();
        QTRY_VERIFY(!vm->loading() && !vm->items().isEmpty());
        QCOMPARE(vm->items().size(), found);
        // QUrlQuery leaves an encoded percent sign as %25 by default, so only full decoding gives
        // "100%" back.
        QCOMPARE(p.lastListQuery().queryItemValue(QStringLiteral("keyword"), QUrl::FullyDecoded),
                 keyword);
    }

    void aPageRequestWhileOneRunsIsIgnored() {
        Picker p;
        p.addScripts(20);
        auto vm = ready(p);
        p.standin.api().setReplyDelay(kList, 300);
        vm->loadPage(2);
        QVERIFY(vm->loading());
        const int sent = p.standin.requestsTo(kList).size() + 1;
        vm->loadPage(3);
        vm->loadPage(2);
        p.waitForListRequests(sent);
        p.clock.clock().advance(300);
        QTRY_VERIFY(!vm->loading() && vm->page() == 2);
        QCOMPARE(p.standin.requestsTo(kList).size(), sent);
        QCOMPARE(vm->lastPage(), 3);
    }

    // The answer for a folder left behind arrives last and is dropped.
    void theLastFolderWins() {
        Picker p;
        auto vm = ready(p);
        // Records the folders shown at each change, so that an old answer appearing for just a
        // moment is caught as well.
        QList<QSet<qint64>> seen;
        connect(vm.get(), &WidgetPushWordVm::changed, this,
                [&] { seen << foldersOf(vm->items()); });
        p.standin.api().setReplyDelay(kList, 500);
        vm->setFolderIndex(1);
        // The first request must have arrived before the delay is changed, or it would get the
        // shorter one. Folder 1 is then due at 500 and folder 2 at 100, so the steps of 100 and
        // 400 deliver them in reverse order.
        p.waitForListRequests(2);
        p.standin.api().setReplyDelay(kList, 100);
        vm->setFolderIndex(2);
        p.waitForListRequests(3);
        p.clock.clock().advance(100);
        QTRY_VERIFY(!vm->loading() && foldersOf(vm->items()) == QSet<qint64>{2});
        p.clock.clock().advance(400); // the first folder's answer now
        // A fresh request sent after that answer was on its way: once it is in, the old one
        // has long been handled.
        p.standin.api().setReplyDelay(kList, 0);
        const int revision = vm->itemsRevision();
        vm->refresh();
        // Waiting for the revision to rise by two, and not only for loading to end, ties the check
        // to the new list instead of the one shown before.
        QTRY_VERIFY(!vm->loading() && vm->itemsRevision() >= revision + 2);
        QCOMPARE(foldersOf(vm->items()), QSet<qint64>{2});
        QVERIFY(!seen.contains(QSet<qint64>{1}));
    }

    // A search started while a page loads is sent at once and its answer is the one shown.
    void aRefreshDuringALoadIsNotLost() {
        Picker p;
        auto vm = ready(p);
        p.standin.api().setReplyDelay(kList, 300);
        vm->loadPage(1);
        p.waitForListRequests(2);
        vm->setKeyword(QStringLiteral("开场话术 12"));
        vm->refresh();
        p.waitForListRequests(3);
        QCOMPARE(p.lastListQuery().queryItemValue(QStringLiteral("keyword")),
                 QStringLiteral("开场话术 12"));
        QVERIFY(vm->loading());
        // The clock stood still between the two requests, so both answers fall due in this one
        // step. The 14 scripts of the first must not replace the single match of the second.
        p.clock.clock().advance(300);
        QTRY_VERIFY(!vm->loading() && vm->items().size() == 1);
        QCOMPARE(vm->items().first().title, QStringLiteral("开场话术 12"));
    }

    // A double click on "搜索" sends the query once; another query is still sent at once.
    void theSameQueryInFlightIsNotSentAgain() {
        Picker p;
        auto vm = ready(p);
        p.standin.api().setReplyDelay(kList, 200);
        vm->setKeyword(QStringLiteral("开场"));
        vm->refresh();
        p.waitForListRequests(2);
        // Same keyword, folder and page as the request in flight, so nothing is sent. The changed
        // keyword below makes the third and last request: first page, first search, second search.
        vm->refresh();
        vm->setKeyword(QStringLiteral("开场话术 3"));
        vm->refresh();
        p.waitForListRequests(3);
        p.clock.clock().advance(200);
        QTRY_VERIFY(!vm->loading() && vm->items().size() == 1);
        QCOMPARE(p.standin.requestsTo(kList).size(), 3);
    }

    // Missing page numbers fall back to 1, null data counts as an empty list, and a script without
    // an id is kept. A page number sent as text makes the whole reply fail, so the 14 scripts and
    // page 1 of 1 from before stay.
    void oddRepliesOfTheList_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("lastPage");
        QTest::newRow("no-last-page")
            << QByteArray(R"({"current_page":2,"data":[{"id":1,"title":"x"}]})") << false << 1 << 2
            << 1;
        QTest::newRow("no-current-page")
            << QByteArray(R"({"last_page":4,"data":[]})") << false << 0 << 1 << 4;
        QTest::newRow("data-null") << QByteArray(R"({"current_page":1,"last_page":1,"data":null})")
                                   << false << 0 << 1 << 1;
        QTest::newRow("item-without-id")
            << QByteArray(R"({"data":[{"title":"无编号"}]})") << false << 1 << 1 << 1;
        QTest::newRow("current-page-as-text")
            << QByteArray(R"({"current_page":"2","last_page":3,"data":[]})") << true << 14 << 1
            << 1;
    }
    void oddRepliesOfTheList() {
        QFETCH(QByteArray, data);
        QFETCH(bool, failed);
        QFETCH(int, items);
        QFETCH(int, page);
        QFETCH(int, lastPage);
        Picker p;
        auto vm = ready(p);
        replyOnce(p, data);
        vm->loadPage(1);
        QTRY_VERIFY(!vm->loading());
        QCOMPARE(vm->items().size(), items);
        QCOMPARE(vm->page(), page);
        QCOMPARE(vm->lastPage(), lastPage);
        // The failure is written to the log only when the reply was rejected; the replies with
        // gaps must leave no such entry.
        QCOMPARE(p.standin.log().contains(QStringLiteral("加载台词失败 ")), failed);
    }

    void aFailedFolderListCanBeRetried() {
        Picker p;
        p.standin.api().injectFault(kFolders, {500, "busy", "text/plain"});
        WidgetPushWordVm vm;
        vm.init();
        QTRY_VERIFY_WITH_TIMEOUT(!vm.folderError().isEmpty(), 10000);
        QVERIFY(vm.folders().isEmpty());
        QVERIFY(p.standin.log().contains(QStringLiteral("加载文件夹失败 ")));
        // Scripts are not asked for until the folders are there, so a failed folder list means no
        // list request at all.
        QCOMPARE(p.standin.requestsTo(kList).size(), 0);
        vm.retryFolders();
        // The old error goes away as soon as the retry starts, before its answer is known. Once
        // the folders arrive, the first page loads without a further call.
        QVERIFY(vm.folderError().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(vm.items().size() == 14, 10000);
        QCOMPARE(vm.folders().size(), 4);
    }
};

QTEST_MAIN(TestPushWordVm)
#include "tst_push_word_vm.moc"
