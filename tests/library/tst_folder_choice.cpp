// The folder sheet against the stand-in: its model's reorder, add, rename and delete, and the
// sheet as a user drives it (names of blanks refused, "A&B" kept as typed, a click chooses).
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "features/phrases_page/folder_choice/folder_name_dialog.h"
#include "features/phrases_page/folder_choice/page_folder_choice.h"
#include "features/phrases_page/folder_choice/page_folder_choice_vm.h"
#include "features/phrases_page/phrases_table.h"
#include "library_fixture.h"
#include "test_support.h"
#include "widgets/component_empty_page.h"
#include "widgets/elided_text_label.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// The reorder tests use this path twice: to read the last body sent and to place the fault.
const QString kWeigh = QStringLiteral("/api/folder/updateWeigh");

// A folder without an id is listed as -1, so it fails a comparison instead of silently shortening
// the list.
QList<qint64> ids(const QList<ModelFolder> &folders) {
    QList<qint64> out;
    for (const ModelFolder &folder : folders)
        out.append(folder.id.value_or(-1));
    return out;
}

QStringList titles(const QList<ModelFolder> &folders) {
    QStringList out;
    for (const ModelFolder &folder : folders)
        out.append(folder.title);
    return out;
}
} // namespace

// Some tests drive PageFolderChoiceVm directly and wait on its futures; the others open the sheet
// in window_ and act through its widgets. init() builds a new fixture and window for each test,
// which the checks for ids 1 to 3, for id 4 on the next folder and for zero add requests depend
// on.
class TestFolderChoice : public QObject {
    Q_OBJECT
    std::unique_ptr<LibraryFixture> fixture_;
    // Declared after fixture_, so it is destroyed first even if cleanup() has not run.
    std::unique_ptr<QWidget> window_;

    // Types a name into the open name dialog and confirms it with Enter.
    void answerNameDialog(const QString &name) {
        // A failed check in here returns from this helper only; the calling test carries on with
        // its next line.
        FolderNameDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window_->findChild<FolderNameDialog *>()) != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        dialog->field()->setText(name);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
    }

private Q_SLOTS:
    void init() {
        fixture_ = std::make_unique<LibraryFixture>();
        QVERIFY2(fixture_->started(), qPrintable(fixture_->error()));
        window_ = std::make_unique<ToastHostWindow>();
    }
    void cleanup() {
        window_.reset();
        fixture_.reset();
    }

    void reorderMovesAndPosts_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<qint64>>("order");
        QTest::addColumn<qint64>("currentId");
        QTest::addColumn<qint64>("nextId");
        // "to" is a gap in the list as it was before the move. Gap 3 lies after the last of {1, 2,
        // 3}, so 1 lands at the end, and nextId is 0 because no folder follows it.
        QTest::newRow("first-to-end") << 0 << 3 << QList<qint64>{2, 3, 1} << qint64(1) << qint64(0);
        QTest::newRow("last-to-top") << 2 << 0 << QList<qint64>{3, 1, 2} << qint64(3) << qint64(1);
        // Gap 2 lies before folder 3. Taking 1 out shifts the rest up by one, so it lands at index
        // 1, giving {2, 1, 3} with 3 as its next folder.
        QTest::newRow("first-one-down")
            << 0 << 2 << QList<qint64>{2, 1, 3} << qint64(1) << qint64(3);
    }
    void reorderMovesAndPosts() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<qint64>, order);
        QFETCH(qint64, currentId);
        QFETCH(qint64, nextId);
        PageFolderChoiceVm vm;
        QVERIFY(waitFor(vm.init()).ok());
        QCOMPARE(ids(vm.folders()), QList<qint64>({1, 2, 3}));
        // The future is not waited for yet, so the comparison below proves that the list changes
        // at once, before the reply is handled.
        const Future<Unit> move = vm.reorder(from, to);
        QCOMPARE(ids(vm.folders()), order);
        QVERIFY(waitFor(move).ok());
        const QJsonObject body = fixture_->lastBody(kWeigh);
        QCOMPARE(body.value(QStringLiteral("currentId")).toInteger(), currentId);
        QCOMPARE(body.value(QStringLiteral("nextId")).toInteger(), nextId);
        QCOMPARE(fixture_->serverFolderOrder(), order);
    }

    void failedReorderShowsTheServerOrder() {
        PageFolderChoiceVm vm;
        QVERIFY(waitFor(vm.init()).ok());
        fixture_->api().injectFault(kWeigh, LibraryFixture::serverDown());
        // The future completes as ok even though the post fails; the failure shows only in the
        // list, which returns from the moved order {2, 3, 1} to {1, 2, 3}.
        QVERIFY(waitFor(vm.reorder(0, 3)).ok());
        QTRY_VERIFY(!vm.loading());
        QCOMPARE(ids(vm.folders()), QList<qint64>({1, 2, 3}));
    }

    void addRenameDelete() {
        PageFolderChoiceVm vm;
        QVERIFY(waitFor(vm.init()).ok());
        const Future<bool> blank = vm.addFolder(QStringLiteral("   "));
        // A refused name is a completed future holding false, not an error, so ok() is tested
        // before the value is read.
        QVERIFY(waitFor(blank).ok() && !blank.result().value());
        QCOMPARE(fixture_->requestCount(QStringLiteral("/api/folder/add")), 0);

        // The blanks around the name are trimmed, while the ampersand is kept.
        QVERIFY(waitFor(vm.addFolder(QStringLiteral(" A&B "))).value());
        // Polled, because the future may complete before the reloaded list is in.
        QTRY_VERIFY(titles(vm.folders()).contains(QStringLiteral("A&B")));
        QVERIFY(waitFor(vm.renameFolder(3, QStringLiteral("周报"))).value());
        QTRY_VERIFY(titles(vm.folders()).contains(QStringLiteral("周报")));
        QVERIFY(!waitFor(vm.renameFolder(3, QStringLiteral(" "))).value());

        // Deleting folder 2 takes its three scripts to the recycle bin, and the question says so.
        const ModelFolder second = vm.folders().at(int(ids(vm.folders()).indexOf(2)));
        QCOMPARE(second.dialogueCount.value_or(-1), 3);
        QVERIFY(PageFolderChoiceVm::deleteQuestion(second).contains(QStringLiteral("3 条台词")));
        vm.select(second);
        // With the list replies held back, the two checks after the delete can only see what the
        // model changed by itself: the folder is gone and the selection cleared.
        fixture_->api().holdReplies(QStringLiteral("/api/folder/index"));
        QVERIFY(waitFor(vm.deleteFolder(2)).value());
        QVERIFY(!ids(vm.folders()).contains(2)); // gone before the reload answers
        QVERIFY(!vm.selected());
        fixture_->api().releaseReplies(QStringLiteral("/api/folder/index"));
        QTRY_VERIFY(!vm.loading());
        // Checked again after the reload, so the server's list must lack the folder too.
        QVERIFY(!ids(vm.folders()).contains(2));
        // The scripts stay in the table with delete_time set; the count matches the folder's
        // three.
        QCOMPARE(fixture_->api().db().scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM dialogues WHERE delete_time IS NOT NULL")),
                 qint64(3));
    }

    void sheetAsTheUserDrivesIt() {
        // Created before the sheet opens, so no toast is missed.
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        const Future<std::optional<ModelFolder>> chosen = PageFolderChoice::show(window_.get());
        PageFolderChoice *sheet = nullptr;
        QTRY_VERIFY((sheet = window_->findChild<PageFolderChoice *>()) != nullptr);
        // Rows are named by folder id, so finding folder_3 means the list has loaded.
        QTRY_VERIFY(window_->findChild<QWidget *>(QStringLiteral("folder_3")) != nullptr);
        QVERIFY(sheet->width() <= PageFolderChoice::maxWidth);
        QCOMPARE(sheet->height(), qRound(800 * PageFolderChoice::heightShare));

        // A name of blanks is refused with a toast and sends nothing.
        sheet->addButton()->click();
        answerNameDialog(QStringLiteral("   "));
        QTRY_VERIFY(toasts.size() == 1);
        // Taking the toast out empties the spy, which lets the next wait for size 1 mean a new
        // toast.
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("名称不能为空"));
        QCOMPARE(fixture_->requestCount(QStringLiteral("/api/folder/add")), 0);

        sheet->addButton()->click();
        answerNameDialog(QStringLiteral("A&B"));
        QTRY_VERIFY(toasts.size() == 1);
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("新建成功"));
        QWidget *added = nullptr;
        QTRY_VERIFY((added = window_->findChild<QWidget *>(QStringLiteral("folder_4"))) != nullptr);
        QCOMPARE(added->findChild<ElidedTextLabel *>()->text(), QStringLiteral("A&B"));

        QTest::mouseClick(added, Qt::LeftButton, {}, QPoint(added->width() / 2, 10));
        QVERIFY(waitFor(chosen).ok());
        // Two layers: ok() says the sheet finished, has_value() says a folder was chosen.
        QVERIFY(chosen.result().value().has_value());
        QCOMPARE(chosen.result().value()->id, 4);
        QCOMPARE(chosen.result().value()->title, QStringLiteral("A&B"));
    }

    void folderMenuShowsDeleteInRed() {
        PageFolderChoice::show(window_.get());
        QWidget *row = nullptr;
        QTRY_VERIFY((row = window_->findChild<QWidget *>(QStringLiteral("folder_3"))) != nullptr);
        row->findChild<QToolButton *>(QStringLiteral("folderMore"))->click();
        PhrasesRowMenu *menu = nullptr;
        QTRY_VERIFY((menu = row->findChild<PhrasesRowMenu *>()) != nullptr);
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts.append(action->text());
        QCOMPARE(texts, QStringList({QStringLiteral("重命名"), QStringLiteral("删除")}));
        // Compares action pointers, so the marked entry must be the delete action itself, the last
        // in the menu.
        QCOMPARE(menu->danger(), menu->actions().last());
        menu->close();
    }

    void dismissedSheetChoosesNothing() {
        const Future<std::optional<ModelFolder>> chosen = PageFolderChoice::show(window_.get());
        OverlayDialog *barrier = nullptr;
        QTRY_VERIFY((barrier = window_->findChild<OverlayDialog *>(QStringLiteral("folder"))));
        // Sent straight to the overlay, at a point beside the sheet.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(100, 400));
        QVERIFY(waitFor(chosen).ok());
        // Dismissal is not an error: the future succeeds with an empty optional.
        QVERIFY(!chosen.result().value().has_value());
    }

    void emptyListShowsNoData() {
        // A well-formed reply with an empty array, set before the sheet opens because opening it
        // triggers the load.
        fixture_->api().injectFault(QStringLiteral("/api/folder/index"),
                                    LibraryFixture::envelope(QJsonArray()));
        PageFolderChoice::show(window_.get());
        PageFolderChoice *sheet = nullptr;
        QTRY_VERIFY((sheet = window_->findChild<PageFolderChoice *>()) != nullptr);
        QTRY_VERIFY(!sheet->vm()->loading());
        auto *empty = sheet->findChild<ComponentEmptyPage *>();
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("暂无数据"));
        // The add button must remain, or a user without folders could not create the first one.
        QVERIFY(sheet->addButton()->isVisible());
    }
};

// QTEST_MAIN creates the application object that widgets need; the .moc include follows because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFolderChoice)
#include "tst_folder_choice.moc"
