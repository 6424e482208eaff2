// The interaction folder page's model against the stand-in: the first load, both kinds of lines,
// paging, reordering (to the end too), hiding and showing, a category changed while its lines
// load, deleting an own line, records the service sends oddly, and two accounts that never see
// each other's changes.
#include "core/api/api.h"
#include "ent_folder_fixture.h"
#include "features/entertainment_folder/entertainment_folder_vm.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {
// These paths select which requests the fixture counts, holds back or answers with an injected
// reply. They must equal the paths the model calls, or a count of zero would mean nothing.
const QString kCateList = QStringLiteral("/api/interaction/cateList");
const QString kDataList = QStringLiteral("/api/interaction/dataList");
const QString kWeigh = QStringLiteral("/api/interaction/updateWeigh");

// Carries just an id and a made-up title. That is enough for selecting, hiding and showing, which
// go by the id, but the title must not be compared with the service's.
FolderItem category(qint64 id) {
    FolderItem item;
    item.id = id;
    item.title = QStringLiteral("分类 %1").arg(id);
    return item;
}

// Reduces lines to the set of their category ids, so ten lines of category 2 give {2}. A line
// without a category adds -1 and thereby breaks a comparison instead of passing unnoticed; an
// empty list gives an empty set, so comparing with {4} also proves that there were lines.
QSet<qint64> categoriesOf(const QList<ContentItem> &lines) {
    QSet<qint64> found;
    for (const ContentItem &line : lines)
        found.insert(line.categoryId.value_or(-1));
    return found;
}
} // namespace

// Runs the model without any widget. Toasts arrive through the callback handed to its constructor,
// and loadedVm returns a model whose first load is complete. Where a call's future is kept,
// waitFor runs it to its end; after selectCategory the tests poll the two loading flags instead.
// Many expectations rest on the seeded data: categories 1, 2 and 4 shown, 3 hidden, and 4
// belonging to the demo account.
class TestFolderVm : public QObject {
    Q_OBJECT
    std::unique_ptr<EntFolderFixture> fixture_;
    // Messages in the order they were raised. One test object serves all the test functions, so
    // init has to clear what an earlier one left.
    QStringList toasts_;

    // Waiting for the category list also covers the lines of the category it selects, which is why
    // callers may check lines and loading flags straight away.
    std::unique_ptr<EntertainmentFolderVm> loadedVm() {
        auto vm = std::make_unique<EntertainmentFolderVm>(
            [this](const QString &text) { toasts_.append(text); });
        waitFor(vm->getCateList());
        return vm;
    }

private Q_SLOTS:
    void init() {
        toasts_.clear();
        fixture_ = std::make_unique<EntFolderFixture>();
        QVERIFY2(fixture_->started(), qPrintable(fixture_->error()));
    }
    // Models are locals of the test functions and are therefore gone before the fixture is.
    void cleanup() { fixture_.reset(); }

    void firstLoadSelectsTheFirstShownAndLoadsBothKinds() {
        auto vm = loadedVm();
        QCOMPARE(EntFolderFixture::ids(*vm->showCategories()), QList<qint64>({1, 2, 4}));
        QCOMPARE(EntFolderFixture::ids(*vm->hiddenCategories()), QList<qint64>({3}));
        QCOMPARE(vm->selectedCategory()->id, 1);
        QCOMPARE(vm->systemLines().size(), 10);
        QVERIFY(vm->systemHasMore()); // exactly ten: a further page may exist
        QVERIFY(vm->ownLines().isEmpty());
        QVERIFY(!vm->ownHasMore());
        QVERIFY(!vm->systemLoading() && !vm->ownLoading());
        // Type 1 asks for system lines and 2 for the account's own. A set is compared because the
        // two requests may arrive in either order.
        QSet<qint64> types;
        for (const StandinRequestRecord &sent : fixture_->standin().requestsTo(kDataList))
            types.insert(QJsonDocument::fromJson(sent.body).object().value("type").toInteger());
        QCOMPARE(types, QSet<qint64>({1, 2}));
        // System lines belong to no account, which the service marks with user id 0.
        for (const ContentItem &line : vm->systemLines())
            QCOMPARE(line.userId, 0);

        // The arguments are category, page and type. Page 2 holds the last two of twelve lines,
        // and a page shorter than the limit of ten ends the paging.
        QVERIFY(waitFor(vm->loadContentForType(*vm->selectedCategory(), 2, 1)).ok());
        QCOMPARE(vm->systemPage(), 2);
        QCOMPARE(vm->systemLines().size(), 2);
        QVERIFY(!vm->systemHasMore());
        QCOMPARE(fixture_->lastBody(kDataList),
                 QJsonObject({{"page", 2}, {"limit", 10}, {"categoryId", 1}, {"type", 1}}));

        // The own category: only the account's own lines under "我的".
        vm->selectCategory(category(4));
        // Selecting a category starts one load for each kind, so both flags have to clear.
        QTRY_VERIFY(!vm->ownLoading() && !vm->systemLoading());
        QCOMPARE(vm->ownLines().size(), 3);
        QVERIFY(vm->systemLines().isEmpty());
        vm->setDetailSegment(1);
        QCOMPARE(vm->detailSegment(), 1);
    }

    void pagingIsDroppedWhileThatKindLoads() {
        auto vm = loadedVm();
        const int before = fixture_->requestCount(kDataList);
        // Holding the reply keeps the first load unfinished, so the second call surely meets a
        // load in progress.
        fixture_->api().holdReplies(kDataList);
        const FolderItem first = *vm->selectedCategory();
        vm->loadContentForType(first, 2, 1);
        vm->loadContentForType(first, 2, 1); // a second press while the first loads
        QVERIFY(vm->systemLoading());
        QVERIFY(fixture_->waitForRequests(kDataList, before + 1));
        fixture_->api().releaseReplies(kDataList);
        QTRY_VERIFY(!vm->systemLoading());
        // Still one more than before after everything has settled: the second call was dropped,
        // not queued for later.
        QCOMPARE(fixture_->requestCount(kDataList), before + 1);
    }

    void theLatestCategoryWins() {
        auto vm = loadedVm();
        fixture_->api().holdReplies(kDataList);
        vm->selectCategory(category(2));
        vm->selectCategory(category(4));
        QCOMPARE(vm->selectedCategory()->id, 4);
        // Two requests come from the first load and two from each of the two selections: 2 + 2 * 2
        // = 6. All of them must be waiting before the release, so that the replies for category 2
        // really do arrive.
        QVERIFY(fixture_->waitForRequests(kDataList, 2 + 4));
        fixture_->api().releaseReplies(kDataList);
        QTRY_VERIFY(!vm->ownLoading() && !vm->systemLoading());
        // The flags may clear while late replies are still on their way; running the remaining
        // events gives those a chance to do harm before the lines are checked.
        drainEvents();
        QCOMPARE(categoriesOf(vm->ownLines()), QSet<qint64>({4}));
        QVERIFY(vm->systemLines().isEmpty()); // category 2's ten lines never land here
    }

    // The target is an insertion index in the list as it was before the move. From 1, 2, 4, 10,
    // moving index 0 to 3 takes out 1 and puts it before 10, giving 2, 4, 1, 10; an index equal to
    // the length, 4, means the end. Moving up needs no correction: 3 to 0 gives 10, 1, 2, 4.
    // nextId is the id that then follows the moved one, or 0 at the end.
    void reorderMovesAndSends_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<qint64>>("order"); // 10 is the account's second own category
        QTest::addColumn<qint64>("nextId");
        QTest::newRow("first-below-third") << 0 << 3 << QList<qint64>{2, 4, 1, 10} << qint64(10);
        QTest::newRow("first-to-end") << 0 << 4 << QList<qint64>{2, 4, 10, 1} << qint64(0);
        QTest::newRow("last-to-top") << 3 << 0 << QList<qint64>{10, 1, 2, 4} << qint64(1);
    }
    void reorderMovesAndSends() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<qint64>, order);
        QFETCH(qint64, nextId);
        // Inserted before the model loads. The low weigh value sorts category 10 behind the seeded
        // ones, which gives the test a neighbour to move in front of.
        fixture_->api().db().exec(QStringLiteral(
            "INSERT INTO categories (id, user_id, title, weigh, icon, detail_icon, is_system,"
            " is_show) VALUES (10, 1, '第四个', -100, '', '', 0, 1)"));
        auto vm = loadedVm();
        QCOMPARE(EntFolderFixture::ids(*vm->showCategories()), QList<qint64>({1, 2, 4, 10}));
        // Read before the move, after which this index holds another category.
        const qint64 moved = vm->showCategories()->at(from).id.value();
        const Future<Unit> move = vm->reorderShowList(from, to);
        // Compared before waiting for the reply: the model reorders its own list at once and sends
        // the change afterwards.
        QCOMPARE(EntFolderFixture::ids(*vm->showCategories()), order);
        QVERIFY(waitFor(move).ok());
        QCOMPARE(fixture_->lastBody(kWeigh),
                 QJsonObject({{"currentId", moved}, {"nextId", nextId}}));
        QVERIFY(toasts_.isEmpty());
        // Reads the order back from the service, which shows that the moved id and its follower
        // were enough to rebuild the same list there.
        QCOMPARE(fixture_->serverCategories(EntFolderFixture::demoUser), order);
    }

    void failedReorderShowsTheServerOrder() {
        auto vm = loadedVm();
        fixture_->api().injectFault(kWeigh, LibraryFixture::serverDown());
        // The list has three entries, so 3 means the end and the local order would have become 2,
        // 4, 1. The future still succeeds when the service refuses; the toast is what reports the
        // failure.
        QVERIFY(waitFor(vm->reorderShowList(0, 3)).ok());
        QCOMPARE(toasts_, QStringList({QStringLiteral("500:服务器内部错误")}));
        QCOMPARE(EntFolderFixture::ids(*vm->showCategories()), QList<qint64>({1, 2, 4}));
    }

    void hideAndShow() {
        auto vm = loadedVm();
        // Hiding the selected category selects the first shown one and reloads its lines.
        QVERIFY(waitFor(vm->removeFolder(category(1))).ok());
        QCOMPARE(EntFolderFixture::ids(*vm->showCategories()), QList<qint64>({2, 4}));
        // A newly hidden category is appended, so 1 stands behind 3 here, while the service lists
        // the same two in its own order below.
        QCOMPARE(EntFolderFixture::ids(*vm->hiddenCategories()), QList<qint64>({3, 1}));
        QCOMPARE(vm->selectedCategory()->id, 2);
        // No extra wait: the future of the removal also covers loading the lines of the newly
        // selected category.
        QCOMPARE(categoriesOf(vm->systemLines()), QSet<qint64>({2}));
        QCOMPARE(fixture_->serverCategories(EntFolderFixture::demoUser, false),
                 QList<qint64>({1, 3}));

        // Shown again at the end of the list.
        QVERIFY(waitFor(vm->addFolder(vm->hiddenCategories()->first())).ok());
        // The first hidden one is 3, since the model's hidden list was 3, 1; that leaves 1 hidden.
        QCOMPARE(EntFolderFixture::ids(*vm->showCategories()), QList<qint64>({2, 4, 3}));
        QCOMPARE(EntFolderFixture::ids(*vm->hiddenCategories()), QList<qint64>({1}));

        // Hiding every shown one leaves nothing selected.
        for (const qint64 id : {2, 4, 3})
            QVERIFY(waitFor(vm->removeFolder(category(id))).ok());
        // The selection follows the removals: 2 goes and 4 takes over, then 3, and after the last
        // one there is nothing to select.
        QVERIFY(vm->showCategories()->isEmpty());
        QVERIFY(!vm->selectedCategory());
        QVERIFY(vm->systemLines().isEmpty() && vm->ownLines().isEmpty());

        // A double press sends one request; a category without id sends none and says why.
        const int before = fixture_->requestCount(QStringLiteral("/api/interaction/showHide"));
        vm->addFolder(category(1));
        // The repeated press succeeds without a request of its own, so its future may finish
        // before the first one's reply. That is why the shown list is polled next.
        QVERIFY(waitFor(vm->addFolder(category(1))).ok());
        QTRY_COMPARE(EntFolderFixture::ids(*vm->showCategories()), QList<qint64>({1}));
        FolderItem noId;
        QVERIFY(!waitFor(vm->removeFolder(noId)).ok());
        QCOMPARE(fixture_->requestCount(QStringLiteral("/api/interaction/showHide")), before + 1);
        QCOMPARE(toasts_.last(), QStringLiteral("分类缺少 id"));
    }

    void deletingAnOwnLineReloadsTheOwnPage() {
        const QList<qint64> lines = fixture_->addOwnLines(1, 12);
        auto vm = loadedVm();
        QCOMPARE(vm->ownLines().size(), 10);
        QVERIFY(waitFor(vm->loadContentForType(*vm->selectedCategory(), 2, 2)).ok());
        QCOMPARE(vm->ownLines().size(), 2);
        // Whichever line goes, eleven are left, ten on the first page and one on the second. The
        // model reloads the page it was on and does not jump back to the first.
        QVERIFY(waitFor(vm->deleteUserLine(lines.last())).ok());
        QCOMPARE(vm->ownPage(), 2);
        QCOMPARE(vm->ownLines().size(), 1);
        QCOMPARE(vm->systemPage(), 1); // the system lines were left alone
    }

    void oddRecordsFromTheService() {
        auto vm = loadedVm();
        // A category whose is_system is a text fails the whole list: the toast says so and the
        // lists on show stay.
        fixture_->api().injectFault(
            kCateList, LibraryFixture::envelope(QJsonObject{
                           {"showList", QJsonArray{QJsonObject{{"id", 7}, {"is_system", "1"}}}}}));
        waitFor(vm->getCateList());
        QCOMPARE(toasts_.size(), 1);
        QVERIFY2(toasts_.first().contains(QStringLiteral("is_system")),
                 qPrintable(toasts_.first()));
        // The reply has to be decoded as a whole before the lists are replaced; otherwise a bad
        // record would leave them half changed.
        QCOMPARE(EntFolderFixture::ids(*vm->showCategories()), QList<qint64>({1, 2, 4}));

        // A category without id is listed but never selected or loaded; null content and
        // category read as empty.
        fixture_->api().injectFault(
            kCateList,
            LibraryFixture::envelope(QJsonObject{
                {"showList", QJsonArray{QJsonObject{{"title", "无编号"}}, QJsonObject{{"id", 2}}}},
                {"hiddenList", QJsonValue::Null}}));
        waitFor(vm->getCateList());
        // The helper reports a missing id as -1, so this is the untitled-by-number record followed
        // by category 2.
        QCOMPARE(EntFolderFixture::ids(*vm->showCategories()), QList<qint64>({-1, 2}));
        QVERIFY(vm->hiddenCategories()->isEmpty());
        QCOMPARE(vm->selectedCategory()->id, 2); // category 1 went: the first one with an id
        QTRY_VERIFY(!vm->systemLoading() && !vm->ownLoading());
        const int before = fixture_->requestCount(kDataList);
        // Without an id there is nothing to ask for, so neither flag may rise and no request may
        // leave, which is checked right away.
        vm->selectCategory(vm->showCategories()->first());
        QVERIFY(!vm->systemLoading() && !vm->ownLoading());
        QCOMPARE(fixture_->requestCount(kDataList), before);
        fixture_->api().injectFault(
            kDataList, LibraryFixture::envelope(QJsonObject{
                           {"list", QJsonArray{QJsonObject{{"id", 5},
                                                           {"content", QJsonValue::Null},
                                                           {"category", QJsonValue::Null}}}}}));
        vm->selectCategory(category(2));
        QTRY_VERIFY(!vm->systemLoading() && !vm->ownLoading());
        // Whichever of the two loads reached the service first got the odd reply.
        const QList<ContentItem> odd =
            vm->systemLines().size() == 1 ? vm->systemLines() : vm->ownLines();
        // One line marks the odd reply, because the other kind has its usual contents for category
        // 2, which are not a single line.
        QCOMPARE(odd.size(), 1);
        QCOMPARE(odd.first().id, 5);
        QVERIFY(odd.first().content.isEmpty());
        QVERIFY(!odd.first().category);
    }

    void aRenamedOrDeletedSelectionFollowsTheService() {
        const qint64 own = fixture_->addOwnCategory(QStringLiteral("旧名"));
        auto vm = loadedVm();
        vm->selectCategory(category(own));
        QTRY_VERIFY(!vm->ownLoading());
        // Changed behind the model's back, so that only a fresh category list can bring the new
        // title in.
        fixture_->api().db().exec(
            QStringLiteral("UPDATE categories SET title = '新名' WHERE id = ?"), {own});
        waitFor(vm->getCateList());
        // The selection is matched by id and taken over from the new list; keeping the old record
        // would leave the old title on show.
        QCOMPARE(vm->selectedCategory()->title, QStringLiteral("新名"));
        fixture_->api().db().exec(QStringLiteral("DELETE FROM categories WHERE id = ?"), {own});
        waitFor(vm->getCateList());
        // The selected id is missing from this list, so the first shown category takes its place,
        // without a toast.
        QCOMPARE(vm->selectedCategory()->id, 1);
        QVERIFY(toasts_.isEmpty());
    }

    void twoAccountsKeepTheirOwnOrderAndVisibility() {
        const QString second = fixture_->addSecondUser();
        // The account has to be switched before the model is created, so that its first requests
        // already use this token. The inner scope destroys the model before the token changes
        // back.
        fixture_->useToken(second);
        {
            auto vm = loadedVm();
            // Category 4 belongs to the demo account and is therefore missing here.
            QCOMPARE(EntFolderFixture::ids(*vm->showCategories()), QList<qint64>({1, 2}));
            QVERIFY(waitFor(vm->reorderShowList(0, 2)).ok());
            QVERIFY(waitFor(vm->removeFolder(category(2))).ok());
            QVERIFY(waitFor(vm->addFolder(category(3))).ok());
            QVERIFY(toasts_.isEmpty());
        }
        // Traced from 1, 2: moving index 0 to the end gives 2, 1, hiding 2 leaves 1, and showing 3
        // appends it, giving 1, 3.
        QCOMPARE(fixture_->serverCategories(2), QList<qint64>({1, 3}));
        fixture_->useToken(fixture_->demoToken());
        auto demo = loadedVm();
        QCOMPARE(EntFolderFixture::ids(*demo->showCategories()), QList<qint64>({1, 2, 4}));
        QCOMPARE(EntFolderFixture::ids(*demo->hiddenCategories()), QList<qint64>({3}));
        // The other account's own category is neither seen nor changed by the demo account.
        const qint64 theirs = fixture_->addOwnCategory(QStringLiteral("别人的"), 2);
        QVERIFY(!waitFor(demo->removeFolder(category(theirs))).ok());
        QCOMPARE(fixture_->serverCategories(2), QList<qint64>({1, 3, theirs}));
    }

    // Calls the API directly first, because the model never asks for more than ten lines and could
    // not show whether the full list comes in one reply.
    void ownLinesPastAHundredInOneReply() {
        fixture_->addOwnLines(1, 150);
        const Future<ModelYuleFolderContent> reply = Api::apiGetUserList(1);
        const Result<ModelYuleFolderContent> &own = waitFor(reply);
        QVERIFY2(own.ok(), qPrintable(own.error()));
        QCOMPARE(own.value().list->size(), 150);
        // The folder page pages them ten at a time.
        auto vm = loadedVm();
        QVERIFY(waitFor(vm->loadContentForType(*vm->selectedCategory(), 15, 2)).ok());
        QCOMPARE(vm->ownLines().size(), 10);
        QVERIFY(waitFor(vm->loadContentForType(*vm->selectedCategory(), 16, 2)).ok());
        QVERIFY(vm->ownLines().isEmpty());
        QVERIFY(!vm->ownHasMore());
    }

    void nothingHappensAfterDispose() {
        auto vm = loadedVm();
        QSignalSpy changes(vm.get(), &EntertainmentFolderVm::changed);
        fixture_->api().holdReplies(kDataList);
        vm->selectCategory(category(2));
        // Taken after the selection, whose own change signals are legitimate, and before
        // disposing; anything above this number was sent too late.
        const int before = int(changes.size());
        vm->dispose();
        fixture_->api().releaseReplies(kDataList);
        // A call on a disposed model still completes, so a caller waiting for it is not left
        // hanging, but it must raise neither a change nor a toast.
        QVERIFY(waitFor(vm->getCateList()).ok());
        drainEvents();
        QCOMPARE(int(changes.size()), before);
        QVERIFY(toasts_.isEmpty());
    }
};

QTEST_MAIN(TestFolderVm)
#include "tst_folder_vm.moc"
