// The interaction folder page in a window of this process against the stand-in: its two cards,
// the rows as they render (plain text, the selection), the hidden section and showing a
// category again, the card menus of system and own lines, the detail and delete dialogs, the
// source chips, the page bar, and the management sheet opened once by "manage=1".
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "ent_folder_fixture.h"
#include "features/entertainment_folder/entertainment_category_panel.h"
#include "features/entertainment_folder/entertainment_content_card.h"
#include "features/entertainment_folder/entertainment_folder_page.h"
#include "features/entertainment_folder/entertainment_folder_vm.h"
#include "features/entertainment_folder/entertainment_hidden_category_row.h"
#include "features/entertainment_folder/entertainment_line_edit_dialog.h"
#include "features/entertainment_folder/entertainment_lines_panel.h"
#include "features/entertainment_folder/page_yule_folder_manage.h"
#include "features/entertainment_folder/page_yule_folder_manage_vm.h"
#include "test_support.h"
#include "widgets/component_empty_page.h"
#include "widgets/elided_text_label.h"
#include "widgets/pagination_bar.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

Q_DECLARE_METATYPE(EntertainmentContentMenuAction)

class TestFolderPage : public QObject {
    Q_OBJECT
    std::unique_ptr<EntFolderFixture> fixture_;
    // Owns the page and is the root under which the tests look for dialogs. It is declared after
    // fixture_, so even without cleanup it would be destroyed before the service its widgets talk
    // to.
    std::unique_ptr<QWidget> window_;
    // Borrowed: window_ is the parent and deletes the page. The pointer dangles after cleanup
    // until the next openPage sets it again.
    EntertainmentFolderPage *page_ = nullptr;

    void openPage(bool manage = false) {
        page_ = new EntertainmentFolderPage(manage, window_.get());
        page_->resize(window_->size());
        page_->show();
        // The shown list is asked for as well as the two flags, since both flags being false would
        // not by itself prove that a category had arrived. The result of the wait is not used:
        // after ten seconds the helper returns either way and the test's own checks decide.
        QTest::qWaitFor(
            [this] {
                EntertainmentFolderVm *vm = page_->viewModel();
                return vm->showCategories() && !vm->systemLoading() && !vm->ownLoading();
            },
            10000);
    }
    EntertainmentFolderVm *vm() const { return page_->viewModel(); }

private Q_SLOTS:
    // A failed check here keeps Qt Test from running the test function, so no test starts against
    // a service that did not come up.
    void init() {
        fixture_ = std::make_unique<EntFolderFixture>();
        QVERIFY2(fixture_->started(), qPrintable(fixture_->error()));
        window_ = std::make_unique<ToastHostWindow>();
    }
    void cleanup() {
        window_.reset();
        fixture_.reset();
    }

    void cardsAndRowsRender() {
        // The title is changed in the database before the page opens, so the first category list
        // already carries it. A label that took it for rich text would show an image instead of
        // these characters.
        fixture_->api().db().exec(QStringLiteral(
            "UPDATE categories SET title = '<img src=\"file:///dev/zero\">' WHERE id = 2"));
        openPage();
        EntertainmentCategoryPanel *categories = page_->categoryPanel();
        QVERIFY(categories->width() <= EntertainmentCategoryPanel::maxWidth);
        // QRect::right() is left + width - 1, hence the extra 1. A panel at x 0 with width 300 has
        // right 299, and a neighbour at 316 gives 316 - 299 - 1 = 16 pixels of gap. The sum only
        // works while both panels share a parent.
        QVERIFY(page_->linesPanel()->x() - categories->geometry().right() - 1 == 16);
        QWidget *markup = categories->shownRow(2);
        QVERIFY(markup);
        QCOMPARE(markup->findChild<ElidedTextLabel *>()->text(),
                 QStringLiteral("<img src=\"file:///dev/zero\">"));
        // Category 1 is selected on opening and has twelve system lines: ten fill the first page
        // and two are left for the second, so the page bar is needed.
        QCOMPARE(page_->linesPanel()->cards().size(), 10);
        QCOMPARE(page_->linesPanel()->pages()->totalPages(), 2);
        QVERIFY(page_->linesPanel()->pages()->isVisible());

        // A tap on a row selects it; the tabs switch without a request.
        QTRY_VERIFY(categories->shownRow(4)->isVisible());
        // The point is in the row's own coordinates; without it the click would land on the centre
        // of the row.
        QTest::mouseClick(categories->shownRow(4), Qt::LeftButton, {}, QPoint(120, 20));
        QTRY_COMPARE(vm()->selectedCategory()->id.value_or(-1), 4);
        QTRY_VERIFY(!vm()->ownLoading() && !vm()->systemLoading());
        const QList<ComponentEmptyPage *> empty =
            page_->linesPanel()->findChildren<ComponentEmptyPage *>();
        // findChildren returns hidden widgets too, so the text counts only on a view that is
        // visible.
        QVERIFY(std::any_of(empty.begin(), empty.end(), [](ComponentEmptyPage *view) {
            return view->isVisible() && view->text() == QStringLiteral("暂无系统话术");
        }));
        QVERIFY(!page_->linesPanel()->pages()->isVisible());
        // Choosing category 4 fetched both kinds of lines, so the tab click below can show the
        // three own cards at once from what the model holds. That is why nothing is waited for
        // after the click.
        const int requests = fixture_->requestCount(QStringLiteral("/api/interaction/dataList"));
        page_->linesPanel()->findChild<QPushButton *>(QStringLiteral("ownTab"))->click();
        QCOMPARE(vm()->detailSegment(), 1);
        QCOMPARE(page_->linesPanel()->cards().size(), 3);
        QCOMPARE(fixture_->requestCount(QStringLiteral("/api/interaction/dataList")), requests);
    }

    void hiddenSectionAndShowingAgain() {
        openPage();
        EntertainmentCategoryPanel *categories = page_->categoryPanel();
        QToolButton *toggle = categories->hiddenToggle();
        QCOMPARE(toggle->text(), QStringLiteral("(2)隐藏的分类（1）"));
        QVERIFY(!categories->hiddenOpen());
        toggle->click();
        EntertainmentHiddenCategoryRow *row = nullptr;
        // The macro evaluates its expression again on each try, so the row is looked up anew until
        // it exists and is visible; the assignment leaves the found row in the variable for the
        // steps below.
        QTRY_VERIFY((row = categories->findChild<EntertainmentHiddenCategoryRow *>()) &&
                    row->isVisible());
        QWidget *hiddenList =
            categories->findChild<QScrollArea *>(QStringLiteral("hiddenCategories"));
        QCOMPARE(hiddenList->height(), 256); // 0.32 of 800
        row->showButton()->click();
        QTRY_VERIFY(categories->shownRow(3) != nullptr);
        // A category shown again is appended, not put back by id: 3 lands behind 4.
        QCOMPARE(EntFolderFixture::ids(*vm()->showCategories()), QList<qint64>({1, 2, 4, 3}));
        // With no hidden category left the toggle disappears; it returns with a count of 1 once a
        // category is hidden below.
        QTRY_VERIFY(!toggle->isVisible());

        // Hiding the selected one moves the selection to the first shown.
        categories->shownRow(1)->findChild<QToolButton *>(QStringLiteral("hideCategory"))->click();
        // The shown order is 1, 2, 4, 3 and category 1 is selected; without it the first one is 2.
        QTRY_COMPARE(vm()->selectedCategory()->id.value_or(-1), 2);
        QTRY_COMPARE(toggle->text(), QStringLiteral("(2)隐藏的分类（1）"));
    }

    void menusOfSystemAndOwnLines() {
        fixture_->addOwnLines(1, 1);
        openPage();
        const QList<EntertainmentContentCard *> system = page_->linesPanel()->cards();
        using Action = EntertainmentContentMenuAction;
        QCOMPARE(system.first()->menuActions(),
                 QList<Action>({Action::detail, Action::addAndCustomize}));
        QCOMPARE(system.first()->menuButton()->toolTip(), QStringLiteral("操作"));
        // The cards have to be read again after this switch, as cards() gives those of the segment
        // on show.
        vm()->setDetailSegment(1);
        const QList<EntertainmentContentCard *> own = page_->linesPanel()->cards();
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first()->menuActions(),
                 QList<Action>({Action::detail, Action::edit, Action::delete_}));

        // Detail shows the text, selectable and plain.
        own.first()->choose(Action::detail);
        OverlayDialog *detail = nullptr;
        // The dialog is searched for under the window, because it is hosted there and not inside
        // the lines panel.
        QTRY_VERIFY((detail = window_->findChild<OverlayDialog *>(QStringLiteral("lineDetail"))));
        auto *text = detail->findChild<QPlainTextEdit *>(QStringLiteral("detailContent"));
        QCOMPARE(text->toPlainText(), QStringLiteral("自己的第 1 句"));
        QCOMPARE(text->width(), 480);
        detail->findChild<QPushButton *>(QStringLiteral("closeDetail"))->click();
        QTRY_VERIFY(!window_->findChild<OverlayDialog *>(QStringLiteral("lineDetail")));

        // Delete asks first, then the own page reloads.
        own.first()->choose(Action::delete_);
        OverlayDialog *question = nullptr;
        QTRY_VERIFY(
            (question = window_->findChild<OverlayDialog *>(QStringLiteral("customDialog"))));
        question->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        // Both halves matter: an empty list while a load still runs would not show that the reload
        // had ended.
        QTRY_VERIFY(vm()->ownLines().isEmpty() && !vm()->ownLoading());
        // Counts the rows themselves, so a line that only vanished from the view would fail here.
        // User 1 is the account the page is signed in with.
        QCOMPARE(fixture_->api().db().scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM lines WHERE user_id = 1 AND category_id = 1")),
                 qint64(0));
    }

    void missingIdsEndWithAToast_data() {
        QTest::addColumn<EntertainmentContentMenuAction>("action");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("withCategory");
        QTest::addColumn<QString>("toast");
        using Action = EntertainmentContentMenuAction;
        QTest::newRow("edit") << Action::edit << false << true
                              << QStringLiteral("无法编辑：缺少数据");
        QTest::newRow("delete") << Action::delete_ << false << true
                                << QStringLiteral("无法删除：缺少数据");
        QTest::newRow("copy-without-category")
            << Action::addAndCustomize << true << false << QStringLiteral("请先选择分类");
    }
    // Builds a card of its own around an empty line and wires it to the page's real menu handler,
    // which reaches the refusals without needing a broken record from the service.
    void missingIdsEndWithAToast() {
        QFETCH(EntertainmentContentMenuAction, action);
        QFETCH(bool, system);
        QFETCH(bool, withCategory);
        QFETCH(QString, toast);
        openPage();
        // Created after the page has loaded, so that only toasts caused by the chosen action are
        // counted.
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        EntertainmentContentCard::Actions actions;
        actions.onMenu = [this](EntertainmentContentMenuAction chosen, const ContentItem &line) {
            page_->handleContentLineMenu(chosen, line);
        };
        actions.dialogHost = page_;
        EntertainmentContentCard card(
            ContentItem{}, system, withCategory ? std::optional<qint64>(1) : std::nullopt, actions);
        card.choose(action);
        // Checked without waiting: the handler has to refuse at once, before any request or
        // dialog.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), toast);
        QVERIFY(!OverlayDialog::isAnyOpen());
    }

    void copyingGoesToMyLines() {
        openPage();
        EntertainmentContentCard *card = page_->linesPanel()->cards().first();
        // Taken before the save, which moves the page to the other segment and so changes the
        // cards on show.
        const QString content = card->line().content;
        card->choose(EntertainmentContentMenuAction::addAndCustomize);
        EntertainmentLineEditDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window_->findChild<EntertainmentLineEditDialog *>()) &&
                    !dialog->vm()->loading());
        QCOMPARE(dialog->vm()->selectedCategory()->id, 1);
        QCOMPARE(dialog->searchField()->text(), QStringLiteral("感谢 支持"));
        dialog->saveButton()->click();
        // A successful save switches the page to the own segment and reloads it; the two waits
        // follow these steps.
        QTRY_COMPARE(vm()->detailSegment(), 1);
        QTRY_COMPARE(vm()->ownLines().size(), 1);
        QCOMPARE(vm()->ownLines().first().content, content);
    }

    void manageFlagOpensTheSheetOnce() {
        openPage(true);
        PageYuleFolderManage *sheet = nullptr;
        QTRY_VERIFY((sheet = window_->findChild<PageYuleFolderManage *>()));
        QCOMPARE(window_->findChildren<PageYuleFolderManage *>().size(), 1);
        QTRY_VERIFY(!sheet->vm()->loading());
        // Counted once the sheet's first load is over, so the difference covers the added category
        // alone: one list for the sheet and one for the page make 2.
        const int lists = fixture_->requestCount(QStringLiteral("/api/interaction/cateList"));
        waitFor(sheet->vm()->addCategory(QStringLiteral("新分类")));
        // The page reloads its categories after the sheet's own list.
        QTRY_COMPARE(fixture_->requestCount(QStringLiteral("/api/interaction/cateList")),
                     lists + 2);
        QTRY_COMPARE(vm()->showCategories()->size(), 4);
        // A second show event must not open the sheet again, although the page was built with the
        // manage flag set.
        page_->hide();
        page_->show();
        drainEvents();
        QCOMPARE(window_->findChildren<PageYuleFolderManage *>().size(), 1);
    }

    void tearDownWithTheSheetOpen() {
        openPage();
        page_->openManageSheet();
        QTRY_VERIFY(window_->findChild<PageYuleFolderManage *>());
        // The sheet is found under the window, so deleting the page has to take it along
        // explicitly. Deleting a child also detaches it from its parent, so the window's reset in
        // cleanup does not delete the page twice.
        delete page_;
        QTRY_VERIFY(!window_->findChild<PageYuleFolderManage *>());
        QVERIFY(!OverlayDialog::isAnyOpen());
    }
};

QTEST_MAIN(TestFolderPage)
#include "tst_folder_page.moc"
