// The official speeches against the stand-in: the category and keyword sent, the page the
// reply names, the latest load winning over an older one, failures keeping the table.
#include "core/utils/manual_clock.h"
#include "core/utils/toast_layer.h"
#include "features/official_speech_page/official_speech_vm.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The one endpoint these tests observe: the same path selects the recorded requests, the injected
// replies and the reply delays.
const QString kList = QStringLiteral("/api/script/index");

QStringList titles(const OfficialSpeechVm &vm) {
    QStringList out;
    for (const LiveWordItem &speech : vm.speeches())
        out.append(speech.title);
    return out;
}
} // namespace

class TestOfficialSpeechVm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;
    // Call it only once a request to the list has arrived: last() needs a non-empty list.
    QString lastQuery() const { return standin_->requestsTo(kList).last().query; }

private Q_SLOTS:
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
    }
    void cleanup() {
        ToastLayer::instance().dismissAll();
        standin_.reset();
    }

    void titleFollowsTheCategory_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::newRow("live") << "live"
                              << "直播拉流话术";
        QTest::newRow("video") << "video"
                               << "短视频口播话术";
        // A category other than the two above falls back to the general title.
        QTest::newRow("other") << "tv"
                               << "官方话术";
    }
    void titleFollowsTheCategory() {
        QFETCH(QString, category);
        QFETCH(QString, title);
        QCOMPARE(OfficialSpeechVm::titleFor(category), title);
    }

    void categoryPagesAndSearch() {
        OfficialSpeechVm vm(QStringLiteral("live"));
        waitFor(vm.init());
        // Ten rows and a last page of 2 fit the twelve live speeches: page 2 then holds just
        // numbers 11 and 12.
        QCOMPARE(vm.speeches().size(), 10);
        QCOMPARE(vm.lastPage(), 2);
        QVERIFY(lastQuery().contains(QStringLiteral("cate=live")));
        QVERIFY(!lastQuery().contains(QStringLiteral("keyword")));
        waitFor(vm.loadPage(2));
        QCOMPARE(vm.page(), 2);
        QCOMPARE(titles(vm), (QStringList{"官方直播稿 11", "官方直播稿 12"}));

        // The search starts while page 2 is shown, so ending on page 1 proves that searching goes
        // back to the first page.
        vm.searchController()->setText(QStringLiteral(" 稿 1 "));
        waitFor(vm.search());
        QCOMPARE(vm.page(), 1);
        QVERIFY(lastQuery().contains(QStringLiteral("keyword=")));
        for (const QString &title : titles(vm))
            QVERIFY(title.contains(QStringLiteral("稿 1")));

        // Spaces only search for everything again.
        vm.searchController()->setText(QStringLiteral("   "));
        waitFor(vm.search());
        QVERIFY(!lastQuery().contains(QStringLiteral("keyword")));
        QCOMPARE(vm.speeches().size(), 10);
    }

    // The reply's page is limited to 1 up to its last_page of 4: 3 stays 3, 9 becomes 4 and 0
    // becomes 1.
    void theReplysPageIsShownWithinRange_data() {
        QTest::addColumn<int>("currentPage");
        QTest::addColumn<int>("shown");
        QTest::newRow("another page") << 3 << 3;
        QTest::newRow("past the last") << 9 << 4;
        QTest::newRow("below one") << 0 << 1;
    }
    void theReplysPageIsShownWithinRange() {
        QFETCH(int, currentPage);
        QFETCH(int, shown);
        const QJsonObject data{{"total", 40},
                               {"per_page", 10},
                               {"current_page", currentPage},
                               {"last_page", 4},
                               {"data", QJsonArray{}}};
        // The injected reply is a success with status 200. The load below asks for page 2, which
        // no row expects, so showing the requested page instead of the reply's would fail every
        // row.
        standin_->api().injectFault(
            kList, {200, QJsonDocument(QJsonObject{{"code", 1}, {"msg", ""}, {"data", data}})
                             .toJson(QJsonDocument::Compact)});
        OfficialSpeechVm vm(QStringLiteral("live"));
        waitFor(vm.loadPage(2));
        QCOMPARE(vm.page(), shown);
        QCOMPARE(vm.lastPage(), 4);
    }

    // A search typed while a page loads is not lost, and the older answer never replaces it.
    void theLatestLoadWins() {
        ManualClockScope clock;
        // Delayed replies are timed through Clock, which the manual clock controls, so the 500 ms
        // reply stays held until the test advances the time.
        standin_->api().setScheduler(
            [&clock](int ms, QObject *context, std::function<void()> send) {
                Clock::singleShot(ms, context, std::move(send));
            });
        OfficialSpeechVm vm(QStringLiteral("live"));
        standin_->api().setReplyDelay(kList, 500);
        const Future<Unit> slow = vm.loadPage(2);
        // The page 2 request must have arrived while the 500 ms delay is set; only then may the
        // delay drop to 0 for the searches.
        QTRY_COMPARE(standin_->requestsTo(kList).size(), 1);
        standin_->api().setReplyDelay(kList, 0);
        // There are only twelve live speeches, so this keyword finds nothing, and the empty result
        // must show although the older load is still pending.
        vm.searchController()->setText(QStringLiteral("稿 13"));
        waitFor(vm.search());
        QCOMPARE(titles(vm), QStringList{});
        vm.searchController()->setText(QStringLiteral("直播稿 3"));
        waitFor(vm.search());
        QCOMPARE(titles(vm), QStringList{"官方直播稿 3"});
        // Releases the held page 2 answer. Were it applied, the table would show speeches 11 and
        // 12 and the page would be 2.
        clock.clock().advance(500);
        waitFor(slow);
        // Lets work still queued by the late answer run, so that a wrong overwrite would be
        // visible to the checks below.
        drainEvents();
        QCOMPARE(titles(vm), QStringList{"官方直播稿 3"});
        QCOMPARE(vm.page(), 1);
        QVERIFY(!vm.loading());
    }

    // A failed load clears the rows but leaves the last page number as the earlier successful load
    // set it.
    void aFailureEmptiesTheTable() {
        OfficialSpeechVm vm(QStringLiteral("video"));
        waitFor(vm.init());
        QCOMPARE(vm.speeches().size(), 3);
        const int lastPage = vm.lastPage();
        standin_->api().injectFault(kList, {500, "{}"});
        waitFor(vm.loadPage(1));
        QCOMPARE(vm.speeches().size(), 0);
        QCOMPARE(vm.page(), 1);
        QCOMPARE(vm.lastPage(), lastPage);
        QVERIFY(!vm.loading());
        // The failure is logged under the request's name, without the page adding a message of its
        // own.
        QVERIFY(standin_->log().contains(QStringLiteral(" apiLiveSpeechList")));
        QVERIFY(!standin_->log().contains(QStringLiteral("加载官方话术失败")));
    }
};

QTEST_MAIN(TestOfficialSpeechVm)
#include "tst_official_speech_vm.moc"
