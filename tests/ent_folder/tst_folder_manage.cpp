// The category management sheet against the stand-in: its lists (an own hidden category is
// managed like a shown one), add, rename and delete with their order of reloads, names of blanks,
// markup, line breaks and 10,000 characters, failures, and the sheet as a user meets it (its
// size, the panels side by side from 560 wide, dialogs that send nothing).
#include "core/utils/overlay_dialog.h"
#include "ent_folder_fixture.h"
#include "features/entertainment_folder/category_icon.h"
#include "features/entertainment_folder/entertainment_hidden_category_row.h"
#include "features/entertainment_folder/page_yule_folder_manage.h"
#include "features/entertainment_folder/page_yule_folder_manage_vm.h"
#include "features/entertainment_folder/yule_category_name_dialog.h"
#include "test_support.h"
#include "widgets/elided_text_label.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// The fixture counts requests, keeps last bodies and injects faults by these paths.
const QString kAdd = QStringLiteral("/api/interaction/addCate");
const QString kEdit = QStringLiteral("/api/interaction/editCate");
const QString kDelete = QStringLiteral("/api/interaction/delCate");
const QString kList = QStringLiteral("/api/interaction/cateList");

QStringList titles(const QList<FolderItem> &categories) {
    QStringList out;
    for (const FolderItem &category : categories)
        out.append(category.title);
    return out;
}
} // namespace

// Some tests drive the view model directly through loadedVm(), others click through the real sheet
// from openSheet(). Both report changes into events_, but toasts_ is filled by loadedVm() alone,
// so sheet tests cannot check toasts there.
class TestFolderManage : public QObject {
    Q_OBJECT
    std::unique_ptr<EntFolderFixture> fixture_;
    std::unique_ptr<QWidget> window_;
    QStringList toasts_;
    // "changed" each time the opener is told, with the number of category lists the sheet had
    // received by then.
    QStringList events_;

    // The count is taken at the moment of the call, which exposes the order of reload and notice.
    // After loadedVm() one list has been requested; an add that reloads first is recorded as
    // "changed after 2 lists", one that told the opener too early as "changed after 1 lists".
    void recordChange() {
        events_.append(QStringLiteral("changed after %1 lists").arg(fixture_->requestCount(kList)));
    }

    // Returns with the first list already received, so tests start from filled lists and a request
    // count of one for kList. The callbacks capture this test object and write to its members.
    std::unique_ptr<PageYuleFolderManageVm> loadedVm() {
        auto vm = std::make_unique<PageYuleFolderManageVm>(
            [this](const QString &text) { toasts_.append(text); }, [this] { recordChange(); });
        waitFor(vm->refresh());
        return vm;
    }

    // Polls because the dialog may appear some time after the click that asks for it. Gives null
    // after 5 seconds, so callers verify the result before using it.
    YuleCategoryNameDialog *nameDialog() {
        YuleCategoryNameDialog *dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    // Assigns and tests in one step, so the pointer returned below is the one the
                    // last poll found.
                    return (dialog = window_->findChild<YuleCategoryNameDialog *>()) != nullptr;
                },
                5000))
            return nullptr;
        return dialog;
    }

    // The window gets its width before the sheet opens, because the sheet's size is checked
    // against it. Returns null if no sheet was created; otherwise waits up to 5 seconds for its
    // list, so rows can be looked up directly afterwards.
    PageYuleFolderManage *openSheet(int windowWidth) {
        window_->resize(windowWidth, 800);
        showYuleFolderManageSideSheet(window_.get(), [this] { recordChange(); });
        PageYuleFolderManage *sheet = window_->findChild<PageYuleFolderManage *>();
        if (sheet)
            QTest::qWaitFor([sheet] { return !sheet->vm()->loading(); }, 5000);
        return sheet;
    }

private Q_SLOTS:
    // Runs before each test and each data row, so request counts, database changes and injected
    // faults do not carry over.
    void init() {
        toasts_.clear();
        events_.clear();
        fixture_ = std::make_unique<EntFolderFixture>();
        QVERIFY2(fixture_->started(), qPrintable(fixture_->error()));
        window_ = std::make_unique<ToastHostWindow>();
    }
    // The window goes first: the sheet and its dialogs live under it and must be gone before the
    // service they talk to.
    void cleanup() {
        window_.reset();
        fixture_.reset();
    }

    // Category 3 is hidden by the seed and 4 is hidden here, before the list is loaded. Both must
    // still appear, 3 among the service's and 4 among the user's own, so the split follows
    // ownership and not visibility.
    void listsDealOwnAndSystem() {
        fixture_->api().db().exec(
            QStringLiteral("UPDATE categories SET is_show = 0 WHERE id = 4")); // own, hidden
        auto vm = loadedVm();
        QCOMPARE(EntFolderFixture::ids(vm->systemList()), QList<qint64>({1, 2, 3}));
        QCOMPARE(EntFolderFixture::ids(vm->ownList()), QList<qint64>({4}));
    }

    void namesAsTheyAreSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: nothing is sent
        QTest::newRow("spaces-around") << QStringLiteral("  开场  ") << QStringLiteral("开场");
        QTest::newRow("spaces-only") << QStringLiteral("   ") << QString();
        QTest::newRow("markup-kept-as-text")
            << QStringLiteral("<b>粗</b>") << QStringLiteral("<b>粗</b>");
        // The inner line break turns into one space, while the trailing one is trimmed away like
        // other blanks at the ends.
        QTest::newRow("line-break-becomes-space")
            << QStringLiteral("第一\n第二\r\n") << QStringLiteral("第一 第二");
        // A long name must reach the service whole, neither cut nor refused.
        QTest::newRow("ten-thousand")
            << QString(10000, QChar(0x4E00)) << QString(10000, QChar(0x4E00));
    }
    // Adding and renaming must clean a name in the same way, so each row goes through both.
    void namesAsTheyAreSent() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        auto vm = loadedVm();
        waitFor(vm->addCategory(typed));
        // A refused name ends the test here: no request, one toast, and the opener is not told.
        // There is no new category to rename.
        if (sent.isEmpty()) {
            QCOMPARE(fixture_->requestCount(kAdd), 0);
            QCOMPARE(toasts_, QStringList({QStringLiteral("名称不能为空")}));
            QVERIFY(events_.isEmpty());
            return;
        }
        QCOMPARE(fixture_->lastBody(kAdd).value(QStringLiteral("title")).toString(), sent);
        QVERIFY(titles(vm->ownList()).contains(sent));
        // One request, then the sheet's own list, then the opener.
        QCOMPARE(events_, QStringList({QStringLiteral("changed after 2 lists")}));
        // Relies on the new category standing at the end of the own list; value() throws if the
        // reload brought no id.
        const qint64 id = vm->ownList().last().id.value();
        // The extra leading line break must vanish too, so the expected name stays the same as for
        // the add.
        waitFor(vm->renameCategory(id, QStringLiteral("\n") + typed));
        // Comparing the whole body also proves that no further field is sent.
        QCOMPARE(fixture_->lastBody(kEdit), QJsonObject({{"id", id}, {"title", sent}}));
        QVERIFY(toasts_.isEmpty());
    }

    // One view model goes through a refused rename, a good rename, a good delete and a refused
    // delete, so the toasts add up over the whole test.
    void renameAndDelete() {
        auto vm = loadedVm();
        waitFor(vm->renameCategory(4, QStringLiteral("   ")));
        QCOMPARE(fixture_->requestCount(kEdit), 0);
        waitFor(vm->renameCategory(4, QStringLiteral(" 常用 ")));
        QCOMPARE(titles(vm->ownList()), QStringList({QStringLiteral("常用")}));
        waitFor(vm->deleteCategory(4));
        // The id travels in the query, not in a body.
        QCOMPARE(fixture_->lastQuery(kDelete).toString(), QStringLiteral("id=4"));
        QVERIFY(vm->ownList().isEmpty());
        // One notice for the rename and one for the delete; the blank name caused none.
        QCOMPARE(events_.size(), 2);
        // The service's categories are not the user's to change: the refusal is shown.
        events_.clear();
        waitFor(vm->deleteCategory(1));
        // The first toast comes from the blank rename at the start, the second from the refused
        // delete.
        QCOMPARE(toasts_, QStringList({QStringLiteral("名称不能为空"),
                                       QStringLiteral("只能删除自己的分类")}));
        QVERIFY(events_.isEmpty());
        QCOMPARE(EntFolderFixture::ids(vm->systemList()), QList<qint64>({1, 2, 3}));
    }

    // The fault is injected after a good load, so there is a list to keep. The loading flag must
    // also drop on failure, or the sheet would look busy for good.
    void failedListKeepsWhatWasShown() {
        auto vm = loadedVm();
        fixture_->api().injectFault(kList, LibraryFixture::serverDown());
        waitFor(vm->refresh());
        QCOMPARE(toasts_, QStringList({QStringLiteral("500:服务器内部错误")}));
        QCOMPARE(EntFolderFixture::ids(vm->ownList()), QList<qint64>({4}));
        QVERIFY(!vm->loading());
    }

    // The widths match 42% of the window held between 400 and 720: 1200 gives 504, 1331 gives 559
    // and 1334 gives 560, where the panels move side by side. 800 would give 336 and is raised to
    // 400; 2000 would give 840 and is lowered to 720.
    void sheetSizeAndPanels_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("sheetWidth");
        QTest::addColumn<bool>("wide");
        QTest::newRow("narrow-window-clamps-to-400") << 800 << 400 << false;
        QTest::newRow("1200-stacked") << 1200 << 504 << false;
        QTest::newRow("1333-just-under") << 1331 << 559 << false;
        QTest::newRow("1334-side-by-side") << 1334 << 560 << true;
        QTest::newRow("wide-window-clamps-to-720") << 2000 << 720 << true;
    }
    void sheetSizeAndPanels() {
        QFETCH(int, windowWidth);
        QFETCH(int, sheetWidth);
        QFETCH(bool, wide);
        PageYuleFolderManage *sheet = openSheet(windowWidth);
        QVERIFY(sheet);
        QCOMPARE(sheet->width(), sheetWidth);
        // 800 is the window height that openSheet() sets.
        QCOMPARE(sheet->height(), qRound(800 * PageYuleFolderManage::heightShare));
        QCOMPARE(sheet->wide(), wide);
        // Retried, since the panels may be laid out after the sheet has its size.
        QTRY_VERIFY(sheet->findChild<QWidget *>(wide ? QStringLiteral("manageWide")
                                                     : QStringLiteral("manageStacked")));
        QWidget *rows = sheet->findChild<QWidget *>(QStringLiteral("ownRows"));
        QVERIFY(rows);
        // The fixed list height is checked for the stacked layout alone.
        if (!wide)
            QCOMPARE(rows->height(), PageYuleFolderManage::stackedListHeight);
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("systemTag")));
    }

    // One sheet is used from start to end, so each step builds on the rows and counts left by the
    // one before.
    void sheetAsTheUserDrivesIt() {
        PageYuleFolderManage *sheet = openSheet(1200);
        QVERIFY(sheet);
        // "取消" sends nothing and tells the opener nothing.
        sheet->addButton()->click();
        YuleCategoryNameDialog *dialog = nameDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->placeholderText(), QStringLiteral("建议 3 个字以内"));
        QCOMPARE(dialog->field()->width(), 400);
        QVERIFY(dialog->field()->hasFocus());
        dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        // The cancelled dialog must be gone before the next click, or nameDialog() could find the
        // old one again.
        QTRY_VERIFY(!window_->findChild<YuleCategoryNameDialog *>());
        QCOMPARE(fixture_->requestCount(kAdd), 0);

        sheet->addButton()->click();
        dialog = nameDialog();
        QVERIFY(dialog);
        dialog->field()->setText(QStringLiteral("<b>新</b>"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // Still the first notice, which confirms that cancelling told the opener nothing.
        QTRY_COMPARE(events_.size(), 1);
        QWidget *ownRows = nullptr;
        // Looks the container up again on each try, because the reload may replace it and leave an
        // earlier pointer dangling. Two labels are the seeded category and the new one.
        QTRY_VERIFY((ownRows = sheet->findChild<QWidget *>(QStringLiteral("ownRows"))) &&
                    ownRows->findChildren<ElidedTextLabel *>().size() == 2);
        // The label must hold the markup as typed, not a rendered or stripped form.
        QCOMPARE(ownRows->findChildren<ElidedTextLabel *>().last()->text(),
                 QStringLiteral("<b>新</b>"));

        // Rename: prefilled, "保存" sends the new name.
        ownRows->findChildren<QPushButton *>(QStringLiteral("renameCategory")).first()->click();
        dialog = nameDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->text(), QStringLiteral("我的常用语"));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->text(),
                 QStringLiteral("保存"));
        dialog->field()->setText(QStringLiteral("常用"));
        dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        QTRY_COMPARE(fixture_->requestCount(kEdit), 1);

        // A tap on the barrier closes the sheet.
        auto *barrier = window_->findChild<OverlayDialog *>(QStringLiteral("yule-folder-manage"));
        QVERIFY(barrier);
        // The sheet is 504 wide at the right edge of a 1200 window, so it starts at x = 696 and x
        // = 100 lies on the barrier.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(100, 400));
        QTRY_VERIFY(!window_->findChild<PageYuleFolderManage *>());
    }

    // The reply holds one own category with no id. Its row is drawn with working buttons, but
    // neither may lead to a request.
    void categoryWithoutIdSendsNothing() {
        fixture_->api().injectFault(
            kList,
            LibraryFixture::envelope(QJsonObject{
                {"showList", QJsonArray{QJsonObject{{"title", "无编号"}, {"is_system", 0}}}}}));
        PageYuleFolderManage *sheet = openSheet(1200);
        QVERIFY(sheet);
        QWidget *ownRows = sheet->findChild<QWidget *>(QStringLiteral("ownRows"));
        QVERIFY(ownRows);
        ownRows->findChild<QPushButton *>(QStringLiteral("deleteCategory"))->click();
        // Lets pending events run first, so a dialog that was about to open would be seen by the
        // next check.
        drainEvents();
        QVERIFY(!window_->findChild<OverlayDialog *>(QStringLiteral("customDialog")));
        ownRows->findChild<QPushButton *>(QStringLiteral("renameCategory"))->click();
        YuleCategoryNameDialog *dialog = nameDialog();
        QVERIFY(dialog); // the dialog opens, but there is nothing to rename
        dialog->field()->setText(QStringLiteral("新名"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // Confirming closes the dialog as usual, even though no rename follows.
        QTRY_VERIFY(!window_->findChild<YuleCategoryNameDialog *>());
        drainEvents();
        QCOMPARE(fixture_->requestCount(kEdit), 0);
        QCOMPARE(fixture_->requestCount(kDelete), 0);
    }

    // Only a sound image from the service's own origin counts as a picture; damaged, oversized,
    // local-file and plain HTTP addresses must fall back.
    void iconsFromTheServiceOrTheFallback_data() {
        QTest::addColumn<QString>("address"); // "@" stands for the stand-in's origin
        QTest::addColumn<bool>("picture");
        QTest::newRow("good") << QStringLiteral("@/images/good.png") << true;
        QTest::newRow("broken") << QStringLiteral("@/images/broken.png") << false;
        QTest::newRow("huge-30000") << QStringLiteral("@/images/huge.png") << false;
        QTest::newRow("not-an-image") << QStringLiteral("@/images/not-image.png") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname") << false;
        QTest::newRow("plain-http") << QStringLiteral("http://127.0.0.1/images/good.png") << false;
    }
    void iconsFromTheServiceOrTheFallback() {
        QFETCH(QString, address);
        QFETCH(bool, picture);
        // Qt Test runs the data function before init(), when no fixture exists yet, so the origin
        // is filled in here. Addresses without "@" pass unchanged.
        address.replace(QLatin1Char('@'), fixture_->api().origin());
        CategoryIcon icon(address,
                          {36, 8, CategoryIcon::Fallback::folder, CategoryIcon::Fallback::folder});
        icon.show();
        if (picture) {
            QTRY_VERIFY(icon.showsPicture());
        } else {
            // Waits for the logged image failure first. Without it, the check that no picture
            // shows would pass simply because loading had not finished.
            QTRY_VERIFY(fixture_->standin().log().contains(QStringLiteral("[Image] ")));
            drainEvents();
            QVERIFY(!icon.showsPicture());
            QCOMPARE(icon.shownFallback(), CategoryIcon::Fallback::folder);
            // The fallback is drawn: the folder picture is not blank.
            const QImage drawn = icon.grab().toImage();
            QVERIFY(drawn.pixelColor(18, 18).alpha() > 0);
        }
    }

    // The button and the rest of the row have separate callbacks. One click on each must leave
    // both counters at 1, so pressing the button does not count as a tap on the row too.
    void hiddenRowLooksAndActs() {
        FolderItem category;
        category.id = 3;
        category.title = QStringLiteral("<i>催单</i>");
        // Declared before the row because its callbacks hold references to them.
        int shown = 0, tapped = 0;
        EntertainmentHiddenCategoryRow row(
            category, [&] { ++shown; }, [&] { ++tapped; }, true);
        row.resize(240, 44);
        row.show();
        QCOMPARE(row.showButton()->toolTip(), QStringLiteral("显示该分类"));
        QCOMPARE(row.findChild<ElidedTextLabel *>()->text(), QStringLiteral("<i>催单</i>"));
        row.showButton()->click();
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(shown, 1);
        QCOMPARE(tapped, 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFolderManage)
#include "tst_folder_manage.moc"
