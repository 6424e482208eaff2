// The recycle bin's model against the stand-in: pages of deleted scripts, restoring and
// destroying, what an emptied page shows, and failures that keep the rows.
#include "core/api/api.h"
#include "core/utils/toast_layer.h"
#include "features/recover_page/recover_vm.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Keeps the order of the rows. A script without an id becomes -1, so it shows up as a mismatch
// instead of shortening the list.
QList<qint64> idsOf(const QList<WordItem> &scripts) {
    QList<qint64> ids;
    for (const WordItem &script : scripts)
        ids.append(script.id.value_or(-1));
    return ids;
}

WordItem script(const QString &title, const QString &deleted, const QString &updated) {
    WordItem item;
    item.title = title;
    item.deleteTime = deleted;
    item.updateTime = updated;
    return item;
}
} // namespace

// Lets QVariant carry a WordItem, which the data table of rowTexts needs for its item column.
Q_DECLARE_METATYPE(WordItem)

class TestRecoverVm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;

    // Moves the first `count` of the demo account's scripts to the bin; yields their ids.
    QList<qint64> deleteScripts(int count) {
        QList<qint64> ids;
        // One page of up to 100 scripts is read. If the listing fails the result is empty, and ids
        // whose deletion fails are left out, so a caller that needs an exact number compares the
        // size.
        const auto list = waitFor(Api::apiWordList(1, 100, std::nullopt, QString()));
        if (!list.ok())
            return ids;
        for (const WordItem &item : list->data.value_or(QList<WordItem>{})) {
            if (ids.size() == count)
                break;
            if (waitFor(Api::apiDeleteWord(*item.id)).ok())
                ids.append(*item.id);
        }
        return ids;
    }

    // Reads the bin page by page straight from the service, independent of the model. It stops
    // after the last page named by the reply, or after the first if none is named; a failed reply
    // ends it with the ids gathered so far.
    QList<qint64> binOnServer() {
        QList<qint64> ids;
        for (qint64 page = 1;; ++page) {
            const auto reply = waitFor(Api::apiGetRecentDeleteDialogue(page));
            if (!reply.ok())
                return ids;
            ids += idsOf(reply->data.value_or(QList<WordItem>{}));
            if (page >= reply->lastPage.value_or(1))
                return ids;
        }
    }

    static void load(RecoverVm &vm, int page) {
        waitFor(vm.loadPage(page));
        // Waits for the loading flag as well as the future, because a model that is still loading
        // drops a further load.
        QTRY_VERIFY(!vm.loading());
    }

private Q_SLOTS:
    // Runs before each test and each data row, so every one starts with a fresh service and
    // scripts deleted by an earlier test do not count.
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
    }
    void cleanup() {
        // The toast layer is one instance for the whole process, so its toasts would outlast the
        // fixture.
        ToastLayer::instance().dismissAll();
        standin_.reset();
    }

    void restoreAndDestroyLeaveThePageAndTheBin() {
        const QList<qint64> deleted = deleteScripts(3);
        QCOMPARE(deleted.size(), 3);
        RecoverVm vm;
        load(vm, 1);
        QCOMPARE(vm.scripts().size(), 3);
        QCOMPARE(vm.lastPage(), 1);

        QVERIFY(waitFor(vm.restore(deleted[0])).value());
        QVERIFY(waitFor(vm.destroy(deleted[1])).value());
        // The model and the service are checked separately: a row could leave the page without the
        // request having taken effect.
        QCOMPARE(idsOf(vm.scripts()), QList<qint64>{deleted[2]});
        QCOMPARE(binOnServer(), QList<qint64>{deleted[2]});
        // The restored script is back among the user's scripts, the destroyed one is gone.
        QVERIFY(waitFor(Api::apiWordDetail(deleted[0])).ok());
        QVERIFY(!waitFor(Api::apiWordDetail(deleted[1])).ok());
    }

    void failuresKeepTheRows() {
        const QList<qint64> deleted = deleteScripts(2);
        RecoverVm vm;
        load(vm, 1);
        // A refusal inside a successful HTTP reply: status 200 with code 0 in the body. The
        // destroy and list requests below fail by status 500 instead, so both kinds of failure are
        // covered.
        const QByteArray refused = QJsonDocument(QJsonObject{{"code", 0}, {"msg", "操作失败"}})
                                       .toJson(QJsonDocument::Compact);
        standin_->api().injectFault(QStringLiteral("/api/dialogue/restore"), {200, refused});
        QCOMPARE(waitFor(vm.restore(deleted[0])).value(), false);
        standin_->api().injectFault(QStringLiteral("/api/dialogue/destroy"), {500, "{}"});
        QCOMPARE(waitFor(vm.destroy(deleted[1])).value(), false);
        standin_->api().injectFault(QStringLiteral("/api/dialogue/delIndex"), {500, "{}"});
        load(vm, 1);
        // Two rows after a refused restore, a failed destroy and a failed reload: a load that
        // fails must leave the old rows standing.
        QCOMPARE(vm.scripts().size(), 2);
        QVERIFY(standin_->log().contains(QStringLiteral("恢复失败 ")));
        QVERIFY(standin_->log().contains(QStringLiteral("彻底删除失败 ")));
        QVERIFY(standin_->log().contains(QStringLiteral("加载已删除台词失败 ")));
    }

    // An emptied page would claim the bin is empty while other pages still hold scripts.
    void anEmptiedPageShowsTheScriptsThatAreLeft() {
        // Eleven is the smallest number that needs a second page: ten rows on page 1 and one on
        // page 2.
        const QList<qint64> deleted = deleteScripts(11);
        QCOMPARE(deleted.size(), 11);
        RecoverVm vm;
        load(vm, 2);
        QCOMPARE(vm.scripts().size(), 1);
        QCOMPARE(vm.lastPage(), 2);
        // Takes away the single row of page 2. The model then has to go to page 1 by itself and
        // show its ten rows, which is why the next checks poll.
        QVERIFY(waitFor(vm.restore(vm.scripts().first().id.value())).value());
        QTRY_COMPARE(vm.page(), 1);
        QTRY_COMPARE(vm.scripts().size(), 10);

        // The last row of page 1 going leaves the one that moved up from page 2.
        load(vm, 1);
        // The ids are copied out first, since destroying changes the model's rows during the loop.
        // Eleven less the restored one makes ten, all on page 1, so the bin ends empty.
        for (const qint64 id : idsOf(vm.scripts()))
            QVERIFY(waitFor(vm.destroy(id)).value());
        QTRY_COMPARE(vm.scripts().size(), 0);
        QTRY_VERIFY(!vm.loading());
    }

    void aLoadDuringAnotherIsDropped() {
        deleteScripts(1);
        RecoverVm vm;
        // No event loop runs between the two calls, so the first load is still under way when the
        // second is asked for. The second future is finished at once, the page stays 1 and the
        // service sees one request.
        const Future<Unit> first = vm.loadPage(1);
        const Future<Unit> second = vm.loadPage(2);
        QVERIFY(second.isFinished());
        waitFor(first);
        QCOMPARE(vm.page(), 1);
        QCOMPARE(standin_->requestsTo(QStringLiteral("/api/dialogue/delIndex")).size(), 1);
    }

    void rowTexts_data() {
        QTest::addColumn<WordItem>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("deletedAt");
        // The title is trimmed, and the deletion time wins over the change time when both are
        // present.
        QTest::newRow("titled, deletion time")
            << script(QStringLiteral("  开场白 "), QStringLiteral("2026-12-01 10:00:00"),
                      QStringLiteral("2026-11-01 09:00:00"))
            << QStringLiteral("开场白") << false << QStringLiteral("2026-12-01 10:00:00");
        // A title of spaces counts as unnamed and gets the placeholder. Without a deletion time
        // the change time is used, trimmed as well.
        QTest::newRow("spaces only, change time")
            << script(QStringLiteral("   "), QString(), QStringLiteral(" 2026-11-01 09:00:00 "))
            << QStringLiteral("未命名台词") << true << QStringLiteral("2026-11-01 09:00:00");
        // Markup in a title is kept as plain characters. A deletion time of one space counts as
        // missing, and with no change time either the result is empty.
        QTest::newRow("no time at all")
            << script(QStringLiteral("<b>x</b>"), QStringLiteral(" "), QString())
            << QStringLiteral("<b>x</b>") << false << QString();
    }
    void rowTexts() {
        QFETCH(WordItem, item);
        QFETCH(QString, name);
        QFETCH(bool, unnamed);
        QFETCH(QString, deletedAt);
        QCOMPARE(RecoverVm::displayName(item), name);
        QCOMPARE(RecoverVm::isUnnamed(item), unnamed);
        QCOMPARE(RecoverVm::deletedAt(item), deletedAt);
    }
};

QTEST_MAIN(TestRecoverVm)
#include "tst_recover_vm.moc"
