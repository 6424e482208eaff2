// The script list's view against the stand-in: the rows and the pager as drawn, outside text
// kept as text (a 2 MB description, a folder named "A&B"), the refresh button during a load.
#include "core/utils/overlay_dialog.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "features/phrases_page/phrases_page.h"
#include "features/phrases_page/phrases_table.h"
#include "features/phrases_page/phrases_view_parts.h"
#include "features/phrases_page/phrases_vm.h"
#include "library_fixture.h"
#include "main/app_theme.h"
#include "test_support.h"
#include "widgets/elided_text_label.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Qt Test runs init() before and cleanup() after each test function and each data row, so every
// case starts with a fresh service and an empty window. Changes that one test makes to the
// service's database do not reach the next.
class TestPhrasesPage : public QObject {
    Q_OBJECT
    std::unique_ptr<LibraryFixture> fixture_;
    // Owns each page opened in it through Qt's parent and child tree, so resetting it also deletes
    // the page.
    std::unique_ptr<QWidget> window_;

    // The returned page belongs to window_ and must not be deleted by the caller. Its geometry is
    // set by hand to fill the window, as it is put into no layout here.
    PhrasesPage *openPage() {
        auto *page = new PhrasesPage(window_.get());
        page->setGeometry(window_->rect());
        page->show();
        return page;
    }

private Q_SLOTS:
    // A service that fails to start ends init() before a window exists, and Qt Test then skips the
    // test body, so the tests can use both members without checking them.
    void init() {
        fixture_ = std::make_unique<LibraryFixture>();
        QVERIFY2(fixture_->started(), qPrintable(fixture_->error()));
        window_ = std::make_unique<ToastHostWindow>();
    }
    void cleanup() {
        // The widgets go first, so no page outlives the service it sends its requests to.
        window_.reset();
        fixture_.reset();
    }

    void rowsAndPager() {
        // The hold has to be in place before the page opens. Otherwise the first load could be
        // answered before the loading state and the disabled button are checked.
        fixture_->api().holdReplies(QStringLiteral("/api/dialogue/index"));
        PhrasesPage *page = openPage();
        QTRY_VERIFY(page->vm()->loading());
        QVERIFY(!page->filterBar()->refreshButton()->isEnabled());
        fixture_->api().releaseReplies(QStringLiteral("/api/dialogue/index"));
        QTRY_VERIFY(!page->vm()->loading());
        QVERIFY(page->filterBar()->refreshButton()->isEnabled());
        // The total is 14 and a page shows 10 rows, so the pager needs two pages: 10 rows on the
        // first and 4 on the second.
        QCOMPARE(page->table()->rowCount(), 10);
        QCOMPARE(page->pagination()->totalText(), QStringLiteral("共 14 条台词"));
        QCOMPARE(page->pagination()->shownPages(), QList<int>({1, 2}));
        QCOMPARE(
            page->table()->row(0)->findChild<ElidedTextLabel *>(QStringLiteral("rowTitle"))->text(),
            QStringLiteral("开场话术 1"));
        QVERIFY(page->filterBar()->folderButton()->text().startsWith(QStringLiteral("全部")));
    }

    void outsideTextStaysText() {
        // 2 << 20 makes 2,097,152 copies of the character, without a single line break or blank to
        // cut at.
        const QString huge(2 << 20, QChar(u'字'));
        // Both updates go straight into the service's database before the page opens, so its first
        // load already carries them.
        fixture_->api().db().exec(QStringLiteral("UPDATE folders SET title = 'A&B' WHERE id = 1"));
        fixture_->api().db().exec(
            QStringLiteral("UPDATE dialogues SET title = ?, description = ? WHERE id = 1"),
            {QStringLiteral("<img src=\"file:///dev/zero\">"), huge});
        PhrasesPage *page = openPage();
        QTRY_COMPARE(page->table()->rowCount(), 10);
        PhrasesRow *first = page->table()->row(0);
        QCOMPARE(first->findChild<ElidedTextLabel *>(QStringLiteral("rowTitle"))->text(),
                 QStringLiteral("<img src=\"file:///dev/zero\">"));
        auto *description = first->findChild<ElidedTextLabel *>(QStringLiteral("rowDescription"));
        // The timer covers working out the shortened text and a direct repaint(), which does not
        // queue its work as update() would. Handling the whole description in either step would
        // risk passing the 200 ms limit.
        QElapsedTimer timer;
        timer.start();
        const QString shown = description->shownText();
        first->repaint();
        QVERIFY(timer.elapsed() < 200);
        // One line break at most means two lines at most. The ellipsis (U+2026) at the end shows
        // that the text was cut.
        QVERIFY(shown.count(QLatin1Char('\n')) <= 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));

        // A menu or button text shows "&" as written.
        page->vm()->setFolder(page->vm()->folders().at(1));
        QTRY_VERIFY(!page->vm()->loading());
        // Qt reads a single "&" in a button's text as the mark of a shortcut letter, so a literal
        // one has to be doubled: the title "A&B" is set as "A&&B" and drawn as "A&B".
        QVERIFY(page->filterBar()->folderButton()->text().startsWith(QStringLiteral("A&&B")));
    }

    // "+ 新建台词", a slow save and the user leaving the dialog before it is answered: the list
    // still reloads and shows the saved script.
    void scriptSavedAfterLeavingIsListed() {
        PhrasesPage *page = openPage();
        QTRY_COMPARE(page->table()->rowCount(), 10);
        page->filterBar()->newButton()->click();
        PageEditWord *dialog = nullptr;
        // The search is repeated until the dialog exists. The inner parentheses mark the
        // assignment as intended, and the pointer is kept for the steps below.
        QTRY_VERIFY((dialog = window_->findChild<PageEditWord *>()));
        QTest::keyClicks(dialog->titleField(), QStringLiteral("Saved after leaving"));
        const QString add = QStringLiteral("/api/dialogue/add");
        // Held before the click, so the save cannot be answered while the dialog is still open.
        fixture_->api().holdReplies(add);
        dialog->saveButton()->click();
        // Leaving before the request has reached the service would test an unsent save instead of
        // a slow one.
        QVERIFY(fixture_->waitForRequests(add, 1));
        dialog->confirmAndPop();
        OverlayDialog *question = nullptr;
        QTRY_VERIFY(
            (question = window_->findChild<OverlayDialog *>(QStringLiteral("customDialog"))));
        question->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        QTRY_VERIFY(!window_->findChild<PageEditWord *>());
        // Counted after the dialog has gone and before the reply is released, so that loads + 1
        // can only be reached by a new load of the list.
        const int loads = fixture_->requestCount(QStringLiteral("/api/dialogue/index"));
        fixture_->api().releaseReplies(add);
        QVERIFY(fixture_->waitForRequests(QStringLiteral("/api/dialogue/index"), loads + 1));
        // Each attempt looks up row 0 and its title again, so a row replaced by the reload is not
        // read through an old pointer.
        QTRY_COMPARE(
            page->table()->row(0)->findChild<ElidedTextLabel *>(QStringLiteral("rowTitle"))->text(),
            QStringLiteral("Saved after leaving"));
    }

    void replyWithoutCounts() {
        // The reply has one row whose id and title are null, and no total. The row is still
        // listed, the total reads 0 and the pager keeps its page 1.
        fixture_->api().injectFault(
            QStringLiteral("/api/dialogue/index"),
            LibraryFixture::envelope(QJsonObject{
                {"data",
                 QJsonArray{QJsonObject{{"id", QJsonValue::Null}, {"title", QJsonValue::Null}}}}}));
        PhrasesPage *page = openPage();
        QTRY_COMPARE(page->table()->rowCount(), 1);
        QCOMPARE(page->pagination()->totalText(), QStringLiteral("共 0 条台词"));
        QCOMPARE(page->pagination()->shownPages(), QList<int>({1}));
        // No update time: "--".
        bool dashes = false;
        // Goes through all labels of the row, since one "--" anywhere is enough.
        for (const QLabel *label : page->table()->row(0)->findChildren<QLabel *>())
            dashes = dashes || label->text() == QStringLiteral("--");
        QVERIFY(dashes);
    }

    // The row menu answers the keys of any menu, and its delete entry is drawn in red.
    void rowMenuByKeyboard_data() {
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("chosen"); // -1: nothing
        // No entry is current when the menu opens, so the first Down lands on the first entry, and
        // Up wraps round to the last.
        QTest::newRow("first-entry")
            << false << QList<int>{Qt::Key_Down, Qt::Key_Return} << int(PhrasesMoreAction::top);
        // Key_Enter is the keypad's key and has to work like Key_Return. The pinned row also
        // covers the other wording of the first entry.
        QTest::newRow("edit") << true << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}
                              << int(PhrasesMoreAction::edit);
        QTest::newRow("up-reaches-delete") << false << QList<int>{Qt::Key_Up, Qt::Key_Return}
                                           << int(PhrasesMoreAction::deleteWord);
        // An entry is already highlighted when Escape is pressed, and closing the menu must not
        // trigger it.
        QTest::newRow("escape") << false << QList<int>{Qt::Key_Down, Qt::Key_Escape} << -1;
    }
    void rowMenuByKeyboard() {
        QFETCH(bool, pinned);
        QFETCH(QList<int>, keys);
        QFETCH(int, chosen);
        // Drawn with the program's own style sheet, as in the window.
        AppTheme::apply(window_.get());
        PhrasesTable table(window_.get());
        WordItem item;
        item.id = 7;
        item.title = QStringLiteral("开场话术");
        item.isTop = pinned ? 1 : 0;
        table.setRows({item});
        table.setGeometry(0, 0, 900, 200);
        table.show();
        QList<int> actions;
        connect(&table, &PhrasesTable::actionRequested, this,
                [&](const WordItem &row, PhrasesMoreAction action) {
                    // A failed QCOMPARE returns from the lambda only. The action is then not
                    // recorded, and the test itself runs on.
                    QCOMPARE(row.id, std::optional<qint64>(7));
                    actions.append(int(action));
                });
        auto *more = table.row(0)->findChild<QToolButton *>(QStringLiteral("moreButton"));
        more->click();
        // A guarded pointer, because the menu may be deleted on closing. The wait after the keys
        // accepts a deleted menu as well as a hidden one.
        QPointer<PhrasesRowMenu> menu = table.row(0)->findChild<PhrasesRowMenu *>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts.append(action->text());
        QCOMPARE(texts, QStringList({pinned ? QStringLiteral("取消置顶") : QStringLiteral("置顶"),
                                     QStringLiteral("编辑"), QStringLiteral("删除")}));
        QCOMPARE(menu->danger(), menu->actions().last());
        // Red pixels only in the delete entry's row.
        const QImage shot = menu->grab().toImage();
        // Counts the pixel lines of an entry that hold at least one red pixel; the break keeps a
        // line from counting twice. Widget coordinates are scaled to the image's, so at a ratio of
        // 2 the point (10, 5) is read at (20, 10).
        const auto redRows = [&](const QRect &area) {
            int rows = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c =
                        shot.pixelColor(x * shot.devicePixelRatio(), y * shot.devicePixelRatio());
                    if (c.red() > 180 && c.green() < 110 && c.blue() < 110) {
                        ++rows;
                        break;
                    }
                }
            }
            return rows;
        };
        QVERIFY(redRows(menu->actionGeometry(menu->actions().last())) > 3);
        QCOMPARE(redRows(menu->actionGeometry(menu->actions().at(1))), 0);
        for (int key : keys)
            QTest::keyClick(menu, Qt::Key(key));
        QTRY_VERIFY(!menu || !menu->isVisible());
        // Comparing the whole list also catches an action sent twice, and for Escape it demands an
        // empty list.
        QCOMPARE(actions, chosen < 0 ? QList<int>() : QList<int>{chosen});
    }
};

QTEST_MAIN(TestPhrasesPage)
#include "tst_phrases_page.moc"
