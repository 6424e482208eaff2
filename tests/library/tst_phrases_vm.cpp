// The script list's model against the stand-in: folders then page 1, the latest request wins,
// deleted rows stay gone, reorder and pin, and replies the list must survive.
#include "features/phrases_page/phrases_vm.h"
#include "library_fixture.h"
#include "test_support.h"

#include <QJsonArray>
#include <QTest>

namespace {
const QString kIndex = QStringLiteral("/api/dialogue/index");
const QString kWeigh = QStringLiteral("/api/dialogue/updateWeigh");

// A row without an id becomes -1 instead of being left out, so the result has as many entries as
// the list.
QList<qint64> ids(const QList<WordItem> &rows) {
    QList<qint64> out;
    for (const WordItem &row : rows)
        out.append(row.id.value_or(-1));
    return out;
}

// Gives an empty folder when the id is not in the list. The "全部" entry has no id and so is not
// found this way.
ModelFolder folder(const PhrasesVm &vm, qint64 id) {
    for (const ModelFolder &f : vm.folders())
        if (f.id == id)
            return f;
    return {};
}
} // namespace

// init() brings up only the service; each test calls start() itself, so that it can plant a fault
// before the model's first requests.
class TestPhrasesVm : public QObject {
    Q_OBJECT
    std::unique_ptr<LibraryFixture> fixture_;
    std::unique_ptr<PhrasesVm> vm_;

    // Returns once the folders and page 1 have been asked for and dealt with. This costs one
    // request for the script list, which the tests that count requests rely on.
    void start() {
        vm_ = std::make_unique<PhrasesVm>();
        QVERIFY(waitFor(vm_->init()).ok());
    }

private Q_SLOTS:
    void init() {
        fixture_ = std::make_unique<LibraryFixture>();
        QVERIFY2(fixture_->started(), qPrintable(fixture_->error()));
    }
    void cleanup() {
        // The model goes first, while the service it sends requests to is still there.
        vm_.reset();
        fixture_.reset();
    }

    void opensWithAllFoldersAndPageOne() {
        start();
        QCOMPARE(vm_->folders().size(), 4);
        QCOMPARE(vm_->folders().first().title, QStringLiteral("全部"));
        // The service has three folders; the fourth entry is "全部", which stands for no folder and
        // therefore has no id.
        QVERIFY(!vm_->folders().first().id);
        QCOMPARE(vm_->selectedFolder()->title, QStringLiteral("全部"));
        QCOMPARE(vm_->scripts().size(), 10);
        QCOMPARE(vm_->total(), 14);
        QCOMPARE(vm_->lastPage(), 2);
        // Leaving the parameter out and sending it empty both count as asking for all folders.
        QVERIFY(!fixture_->lastQuery(kIndex).hasQueryItem(QStringLiteral("folder_id")) ||
                fixture_->lastQuery(kIndex).queryItemValue(QStringLiteral("folder_id")).isEmpty());
        QCOMPARE(fixture_->lastQuery(kIndex).queryItemValue(QStringLiteral("limit")),
                 QStringLiteral("10"));
        // 14 scripts at 10 a page leave 4 for page 2.
        QVERIFY(waitFor(vm_->loadPage(2)).ok());
        QCOMPARE(vm_->page(), 2);
        QCOMPARE(vm_->scripts().size(), 4);
    }

    // A folder chosen while the page of "全部" is still on its way shows that folder's rows
    // alone, even when the older answer arrives last.
    void folderChosenDuringALoadWins() {
        start();
        // The delay makes the refresh the older request with the later answer.
        fixture_->api().setReplyDelay(kIndex, 600);
        const int before = fixture_->requestCount(kIndex);
        const Future<Unit> stale = vm_->refresh();
        // The refresh must have reached the service before the delay is cleared, or it could be
        // answered at once and there would be no late reply to test.
        QVERIFY(fixture_->waitForRequests(kIndex, before + 1));
        fixture_->api().setReplyDelay(kIndex, 0);
        const int generation = vm_->refreshGeneration();
        vm_->setFolder(folder(*vm_, 2));
        // The generation goes up by one within setFolder() itself, before any reply.
        QCOMPARE(vm_->refreshGeneration(), generation + 1);
        // The overtaken load still finishes as a success. Waiting for it also makes sure that the
        // old answer has come in before the rows are checked.
        QVERIFY(waitFor(stale).ok());
        QTRY_VERIFY(!vm_->loading());
        QCOMPARE(ids(vm_->scripts()), QList<qint64>({12, 13, 14}));
        QCOMPARE(vm_->total(), 3);
        QCOMPARE(vm_->page(), 1);
    }

    void deletedRowNeverComesBack() {
        start();
        const qint64 doomed = *vm_->scripts().at(1).id;
        // With the replies held, the load is still open while the row is deleted.
        fixture_->api().holdReplies(kIndex);
        const Future<Unit> load = vm_->loadPage(1); // answered with the row still there
        // The count of 2 is the request made by start() plus this load.
        QVERIFY(fixture_->waitForRequests(kIndex, 2));
        QVERIFY(waitFor(vm_->deleteWord(doomed)).ok());
        QVERIFY(!ids(vm_->scripts()).contains(doomed));
        // The model takes the row out and lowers the total from 14 to 13 by itself, with the
        // list's replies still held.
        QCOMPARE(vm_->total(), 13);
        fixture_->api().releaseReplies(kIndex);
        QVERIFY(waitFor(load).ok());
        QVERIFY(!ids(vm_->scripts()).contains(doomed));
        // The late page must neither bring the row back nor undo the lowered total.
        QCOMPARE(vm_->total(), 13);
        QCOMPARE(fixture_->requestCount(kIndex), 2); // deleting fetched nothing
    }

    // "to" is a gap between rows, counted before the moved row is taken out, so three rows have
    // the gaps 0 to 3. Moving down, the row ends at to - 1: from 0 to 2 puts 12 at index 1, just
    // before 14.
    void reorderPostsNeighbours_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<qint64>>("order");
        QTest::addColumn<qint64>("nextId");
        // A nextId of 0 says that no row follows the moved one.
        QTest::newRow("first-below-last") << 0 << 3 << QList<qint64>{13, 14, 12} << qint64(0);
        QTest::newRow("third-to-top") << 2 << 0 << QList<qint64>{14, 12, 13} << qint64(12);
        QTest::newRow("first-one-down") << 0 << 2 << QList<qint64>{13, 12, 14} << qint64(14);
    }
    void reorderPostsNeighbours() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<qint64>, order);
        QFETCH(qint64, nextId);
        start();
        vm_->setFolder(folder(*vm_, 2));
        // setFolder() hands back nothing to wait on, so the rows are polled until the folder's own
        // have arrived.
        QTRY_COMPARE(ids(vm_->scripts()), QList<qint64>({12, 13, 14}));
        const Future<Unit> move = vm_->reorder(from, to);
        // Checked before the event loop runs again, so the new order cannot come from the
        // service's answer.
        QCOMPARE(ids(vm_->scripts()), order); // shown at once
        QVERIFY(waitFor(move).ok());
        const QJsonObject body = fixture_->lastBody(kWeigh);
        // Finds the moved row in the new order. From 0 to 3 it is at index 3 - 1 = 2, which is 12;
        // from 2 to 0 it is at index 0, which is 14.
        QCOMPARE(body.value(QStringLiteral("currentId")).toInteger(),
                 order.at(from < to ? to - 1 : to));
        QCOMPARE(body.value(QStringLiteral("nextId")).toInteger(), nextId);
        // The service keeps the order, the end of the list included.
        QCOMPARE(fixture_->serverScriptOrder(2), order);
    }

    void failedReorderShowsTheServerOrder() {
        start();
        vm_->setFolder(folder(*vm_, 2));
        QTRY_COMPARE(ids(vm_->scripts()), QList<qint64>({12, 13, 14}));
        fixture_->api().injectFault(kWeigh, LibraryFixture::serverDown());
        // The future succeeds although the service refused the move. The failure shows only in the
        // list, which first takes the new order and then goes back to the service's.
        QVERIFY(waitFor(vm_->reorder(0, 3)).ok());
        QTRY_VERIFY(!vm_->loading());
        QCOMPARE(ids(vm_->scripts()), QList<qint64>({12, 13, 14}));
    }

    void pinningReloadsPageOne() {
        start();
        QVERIFY(waitFor(vm_->loadPage(2)).ok());
        // The last row of page 2 is not on page 1 before the pin, so finding it at the top proves
        // that the page was fetched again.
        const qint64 id = *vm_->scripts().last().id;
        const Future<bool> pin = vm_->setWordTop(id, 1);
        // The future tells that the call has ended; the bool inside tells whether the service
        // accepted the pin.
        QVERIFY(waitFor(pin).ok() && pin.result().value());
        QCOMPARE(fixture_->lastBody(QStringLiteral("/api/dialogue/setTop"))
                     .value(QStringLiteral("is_top"))
                     .toInt(),
                 1);
        QTRY_VERIFY(!vm_->loading());
        QCOMPARE(vm_->page(), 1);
        QCOMPARE(vm_->scripts().first().id, id);
        QCOMPARE(vm_->scripts().first().isTop, 1);

        fixture_->api().injectFault(QStringLiteral("/api/dialogue/setTop"),
                                    LibraryFixture::serverDown());
        // A refused pin is a finished call with false inside, not a failed future.
        const Future<bool> failed = vm_->setWordTop(id, 0);
        QVERIFY(waitFor(failed).ok() && !failed.result().value());
    }

    void strangeRepliesAreSurvived_data() {
        QTest::addColumn<QJsonObject>("page");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<qint64>("total");
        const QJsonObject row{{QStringLiteral("id"), 5},
                              {QStringLiteral("title"), QStringLiteral("x")}};
        // The last page falls back to 1 and is not worked out from the total, which at 30 rows and
        // 10 a page would give 3.
        QTest::newRow("no-last-page")
            << QJsonObject{{"total", 30}, {"data", QJsonArray{row}}} << 1 << 1 << qint64(30);
        // The reverse case: the total falls back to 0 though there are a row and three pages.
        QTest::newRow("no-total") << QJsonObject{{"last_page", 3}, {"data", QJsonArray{row}}} << 1
                                  << 3 << qint64(0);
        QTest::newRow("no-data") << QJsonObject{{"total", 4}, {"last_page", 1}} << 0 << 1
                                 << qint64(4);
        // A row of nulls is kept and shown; it is not dropped from the list.
        QTest::newRow("null-id-and-title")
            << QJsonObject{{"total", 1},
                           {"data", QJsonArray{QJsonObject{{"id", QJsonValue::Null},
                                                           {"title", QJsonValue::Null}}}}}
            << 1 << 1 << qint64(1);
        QTest::newRow("two-megabyte-description")
            << QJsonObject{{"total", 1},
                           {"data",
                            QJsonArray{QJsonObject{
                                {"id", 9}, {"description", QString(2 << 20, QChar(u'字'))}}}}}
            << 1 << 1 << qint64(1);
    }
    void strangeRepliesAreSurvived() {
        QFETCH(QJsonObject, page);
        QFETCH(int, rows);
        QFETCH(int, lastPage);
        QFETCH(qint64, total);
        start();
        // Planted after start(), so the strange page has to replace ten good rows that are already
        // on show.
        fixture_->api().injectFault(kIndex, LibraryFixture::envelope(page));
        QVERIFY(waitFor(vm_->refresh()).ok());
        QCOMPARE(vm_->scripts().size(), rows);
        QCOMPARE(vm_->lastPage(), lastPage);
        QCOMPARE(vm_->total(), total);
    }

    // Rows with no id take no action: a move involving one reloads the server's order.
    void rowWithoutIdIsNotMoved() {
        start();
        // The fault answers one request only: the refresh gets these two rows, and the reload
        // after the refused move gets the service's real page.
        fixture_->api().injectFault(
            kIndex, LibraryFixture::envelope(
                        QJsonObject{{"total", 2},
                                    {"data", QJsonArray{QJsonObject{{"id", QJsonValue::Null}},
                                                        QJsonObject{{"id", 3}}}}}));
        QVERIFY(waitFor(vm_->refresh()).ok());
        const int posted = fixture_->requestCount(kWeigh);
        // This would move the row without an id below the one with id 3. The call succeeds, but
        // the request count checked below must not change.
        QVERIFY(waitFor(vm_->reorder(0, 2)).ok());
        QTRY_VERIFY(!vm_->loading());
        QCOMPARE(fixture_->requestCount(kWeigh), posted);
        QCOMPARE(vm_->scripts().size(), 10); // the service's page 1 again
    }

    void failuresKeepWhatIsShown() {
        // Planted before start(), since the folders are asked for during init(). Their failure
        // must not stop the scripts from loading.
        fixture_->api().injectFault(QStringLiteral("/api/folder/index"),
                                    LibraryFixture::serverDown());
        start();
        // Without a folder reply even the "全部" entry is absent, so nothing is selected and the
        // scripts of all folders are shown.
        QVERIFY(vm_->folders().isEmpty());
        QVERIFY(!vm_->selectedFolder());
        QCOMPARE(vm_->total(), 14); // all scripts
        fixture_->api().injectFault(kIndex, LibraryFixture::serverDown());
        QVERIFY(waitFor(vm_->loadPage(2)).ok());
        // The page number changes only together with its rows: after the failed load both still
        // belong to page 1.
        QCOMPARE(vm_->page(), 1);
        QCOMPARE(vm_->scripts().size(), 10);
        QVERIFY(!vm_->loading());
    }
};

QTEST_MAIN(TestPhrasesVm)
#include "tst_phrases_vm.moc"
