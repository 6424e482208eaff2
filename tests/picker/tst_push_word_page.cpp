#include "core/api/dio_manager.h"
#include "core/utils/custom_dialog.h"
#include "core/utils/manual_clock.h"
#include "features/phrases_page/pickers/folder_chip_bar.h"
#include "features/phrases_page/pickers/widget_push_word.h"
#include "features/phrases_page/pickers/widget_word_item.h"
#include "main/app_theme.h"
#include "standin_fixture.h"
#include "test_support.h"
#include "widgets/dialog_sheet.h"
#include "widgets/pagination_bar.h"
#include "widgets/progress_spinner.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QUrlQuery>

// Stands outside the anonymous namespace because the macro specialises a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(std::optional<PushedWord>)

namespace {
// Qt holds DeferredDelete events back from a plain processEvents() call, so they are sent
// explicitly here. The drain comes last to run whatever the reset and the deletions have posted.
void dropRequestsInFlight() {
    DioManager::getInstance().resetForTests();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
}

const QString kList = QStringLiteral("/api/dialogue/index");

struct PickerHost {
    ManualClockScope clock;
    StandinFixture standin;
    QWidget window;

    // Requests still on their way are dropped while the clock their timers use is alive.
    ~PickerHost() { dropRequestsInFlight(); }

    // Signing in comes before any picker exists, so its first requests already belong to the demo
    // account. The scheduler sends delayed replies through Clock, which ties them to the manual
    // clock instead of real time.
    explicit PickerHost(QSize size = {1200, 800}) {
        standin.signInDemo();
        standin.api().setScheduler([](int ms, QObject *context, std::function<void()> send) {
            Clock::singleShot(ms, context, std::move(send));
        });
        window.resize(size);
        window.show();
    }

    // A picker inside the window, as the console holds it, once it shows its first page.
    WidgetPushWord *picker(WidgetPushWord::OnPush onPush = {}, int width = 900) {
        // The window is the parent and owns the picker, so tests never delete it. The action is
        // moved in, and an empty one leaves the picker without a handler.
        auto *shown = new WidgetPushWord(std::move(onPush), &window);
        shown->setGeometry(0, 0, width, window.height());
        shown->show();
        // QVERIFY returns without a value and so can't be used in a function that returns a
        // pointer. A picker that doesn't load ends the whole test program instead.
        if (!waitForCards(shown))
            qFatal("the picker did not load");
        return shown;
    }

    // A count of -1 accepts any number of cards above zero. Zero cards never pass, so this can't
    // be used to wait for an empty list. Loading is checked too, because cards alone don't tell
    // that the latest request is done.
    static bool waitForCards(WidgetPushWord *picker, int count = -1) {
        return waitUntil([&] {
            const int cards = int(picker->findChildren<WidgetWordItem *>().size());
            return !picker->viewModel().loading() && cards > 0 && (count < 0 || cards == count);
        });
    }

    // Needs at least one list request on record, since last() must not be called on an empty list.
    QUrlQuery lastListQuery() const { return QUrlQuery(standin.requestsTo(kList).last().query); }

    // Writes straight to the database, so a picker that is already showing its page won't notice
    // the row. The update time has seconds on purpose: cardsShowTheirScript expects 04:05:06 to
    // appear as 04:05.
    void addScript(const QString &title, qint64 folder, int isTop = 0) {
        standin.api().db().exec(
            QStringLiteral("INSERT INTO dialogues (user_id, folder_id, title, content, weigh, num,"
                           " is_top, update_time) VALUES (1, ?, ?, '', 500, 0, ?, ?)"),
            {folder, title, isTop, QStringLiteral("2026-02-03 04:05:06")});
    }
};

// Returns the first card with exactly this title, or null when the current page has none. Titles
// should therefore be unique within a test.
WidgetWordItem *cardTitled(QWidget *picker, const QString &title) {
    for (WidgetWordItem *card : picker->findChildren<WidgetWordItem *>())
        if (card->item().title == title)
            return card;
    return nullptr;
}
} // namespace

class TestPushWordPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFailedFolderListShowsItsErrorAndRetries() {
        PickerHost host;
        // The HTTP status is 200 and the failure is in the body's code of 0, so the picker has to
        // look into the reply to notice it. The fault is used up by one request, which lets the
        // retry below succeed.
        host.standin.api().injectFault(
            QStringLiteral("/api/folder/index"),
            {200, R"({"code":0,"msg":"文件夹服务繁忙","time":1,"data":null})"});
        // Built by hand because PickerHost::picker() aborts when no cards come, and here the first
        // load is meant to fail.
        auto *picker = new WidgetPushWord({}, &host.window);
        picker->resize(900, 700);
        picker->show();
        auto *spinner = picker->findChild<ProgressSpinner *>("foldersSpinner");
        QVERIFY(spinner->isVisible()); // nothing but the progress indicator until folders come
        auto *error = picker->findChild<QLabel *>("folderError");
        QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 10000);
        QVERIFY(error->text().contains(QStringLiteral("文件夹服务繁忙")));
        // The message comes from the server, so the label must show it as plain text and not
        // interpret markup in it.
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(!spinner->isVisible());
        QTest::mouseClick(picker->findChild<QPushButton *>("retryFolders"), Qt::LeftButton);
        // The demo account has 14 scripts. The four chips are its three folders plus the one for
        // all of them.
        QVERIFY(PickerHost::waitForCards(picker, 14));
        QCOMPARE(picker->findChild<FolderChipBar *>()->chips().size(), 4);
    }

    // The widths are those of the search row, not of the picker. From wide to middle the switch's
    // label gets shorter; from middle to narrow the hint gets shorter too and the font drops from
    // 14 to 12 pixels.
    void searchRowFollowsItsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("memory");
        QTest::addColumn<bool>("fieldCapped");
        QTest::addColumn<int>("fontPixels");
        QTest::newRow("wide") << 800 << "输入关键词回车搜索"
                              << "台词定位" << true << 14;
        QTest::newRow("middle") << 540 << "输入关键词回车搜索"
                                << "定位" << false << 14;
        QTest::newRow("narrow") << 420 << "输入关键词"
                                << "定位" << false << 12;
    }
    void searchRowFollowsItsWidth() {
        QFETCH(int, width);
        QFETCH(QString, hint);
        QFETCH(QString, memory);
        QFETCH(bool, fieldCapped);
        QFETCH(int, fontPixels);
        PickerHost host;
        WidgetPushWord *picker = host.picker({}, width + 32); // the row sits inside 16 px margins
        QLineEdit *field = picker->searchField();
        QCOMPARE(field->placeholderText(), hint);
        QCOMPARE(picker->findChild<QToolButton *>("memoryLabel")->text(), memory);
        QCOMPARE(field->font().pixelSize(), fontPixels);
        QTRY_VERIFY(field->width() > 0);
        // A wide row must not stretch the field past 360 px. In the other rows the field has to
        // keep a fair share: a 420 px row means a 452 px picker, so the field must be wider than
        // 150 px.
        if (fieldCapped)
            QVERIFY(field->width() <= 360);
        else
            QVERIFY(field->width() > picker->width() / 3);
    }

    // The widths the picker gets as the console's library column, from the frame's smallest
    // window to full screen: every card keeps within the list's viewport, so "推送" is whole
    // and titles end in their ellipsis inside it, and the search hint fits its field.
    void cardsAndSearchFitTheColumn_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("console-1000x700") << 224;
        QTest::newRow("console-1200x800") << 291;
        QTest::newRow("console-1920x1080") << 531;
        // The same width that theBoardsDialogClosesWithScriptAndChip measures on the dialog's
        // sheet.
        QTest::newRow("board-dialog") << 900;
    }
    void cardsAndSearchFitTheColumn() {
        QFETCH(int, width);
        PickerHost host;
        AppTheme::apply(&host.window); // the program's scroll bars
        // Added before the picker loads, so that at least one title is too long at each tested
        // width and has to be elided.
        host.addScript(QStringLiteral("一个很长很长的标题，长到任何一列都放不下它的全部文字为止"),
                       3);
        WidgetPushWord *picker = host.picker({}, width);
        auto *list = picker->findChild<QScrollArea *>("wordList");
        drainEvents(); // the layouts settle
        const QRect viewport = list->viewport()->rect();
        QVERIFY(!picker->findChildren<WidgetWordItem *>().isEmpty());
        for (WidgetWordItem *card : picker->findChildren<WidgetWordItem *>()) {
            QVERIFY(card->isVisible());
            // The card's position is mapped to the viewport, since its own geometry is relative to
            // its parent. QRect::right() is left + width - 1, so a card of 200 px starting at 0
            // ends at 199 and just fits a 200 px viewport.
            const QRect inViewport(card->mapTo(list->viewport(), QPoint()), card->size());
            QVERIFY2(inViewport.left() >= 0 && inViewport.right() <= viewport.right(),
                     qPrintable(QStringLiteral("card %1..%2 in a viewport of %3")
                                    .arg(inViewport.left())
                                    .arg(inViewport.right())
                                    .arg(viewport.width())));
            auto *push = card->findChild<QPushButton *>("pushButton");
            const QRect pushRect(push->mapTo(card, QPoint()), push->size());
            QVERIFY2(card->rect().contains(pushRect),
                     qPrintable(QStringLiteral("推送 at %1,%2 %3x%4 in a card of %5x%6")
                                    .arg(pushRect.x())
                                    .arg(pushRect.y())
                                    .arg(pushRect.width())
                                    .arg(pushRect.height())
                                    .arg(card->width())
                                    .arg(card->height())));
            // Lying inside the card isn't enough: a layout could still squeeze the button below
            // the width its label needs.
            QVERIFY(push->width() >= push->sizeHint().width());
            for (auto *text : card->findChildren<ElidedText *>()) {
                // Asks whether the text would show if the card did, so labels a card hides on
                // purpose are left out of the check.
                if (!text->isVisibleTo(card))
                    continue;
                QVERIFY(card->rect().contains(QRect(text->mapTo(card, QPoint()), text->size())));
                // A text passes if its lines joined together give the full text, with line breaks
                // counted as spaces, or if they end in the ellipsis character U+2026. A text cut
                // off without an ellipsis fails.
                const QString shown = text->shownLines().join(QString());
                QVERIFY2(shown == QString(text->text()).replace('\n', ' ') ||
                             shown.endsWith(QChar(0x2026)),
                         qPrintable(text->objectName() + QStringLiteral(": ") + shown));
            }
        }
        QLineEdit *field = picker->searchField();
        // Finds where the hint can start: just past the rightmost visible child that lies wholly
        // in the left half of the field. If such a child's right edge is at 27, the hint starts at
        // 28. Children further right, such as a clear button, are not counted.
        int hintStart = 0;
        for (QWidget *side : field->findChildren<QWidget *>())
            if (side->isVisible() && side->geometry().right() < field->width() / 2)
                hintStart = std::max(hintStart, side->geometry().right() + 1);
        QStyleOptionFrame option;
        option.initFrom(field);
        const QRect contents =
            field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        // The hint starts at the later of two edges, the end of the left-hand child or the style's
        // own text area, so the space is not counted twice.
        const int room = contents.right() - std::max(hintStart, contents.left()) - 4;
        QVERIFY2(
            field->fontMetrics().horizontalAdvance(field->placeholderText()) <= room,
            qPrintable(QStringLiteral("hint of %1 px in %2 px")
                           .arg(field->fontMetrics().horizontalAdvance(field->placeholderText()))
                           .arg(room)));
        // Only direct children are compared, because geometry() is relative to the parent and
        // deeper widgets would be measured in other coordinates.
        const QRect row(field->parentWidget()->rect());
        for (QWidget *piece :
             field->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(row.contains(piece->geometry()), qPrintable(piece->objectName()));
    }

    // The third chip: its scripts; the search field is emptied and so is the keyword.
    void aChipShowsItsFolderAndClearsTheSearch() {
        PickerHost host;
        WidgetPushWord *picker = host.picker();
        picker->searchField()->insert(QStringLiteral("开场"));
        auto *chips = picker->findChild<FolderChipBar *>();
        QTest::mouseClick(chips->chips().at(2), Qt::LeftButton);
        // Checked right after the click, without waiting: the field and the keyword are emptied at
        // once, not when the folder's scripts arrive.
        QVERIFY(picker->searchField()->text().isEmpty());
        QVERIFY(!picker->viewModel().keyword().has_value());
        // Waiting for exactly three cards matters, as the 14 cards of the first page would satisfy
        // a wait for any number.
        QVERIFY(PickerHost::waitForCards(picker, 3));
        QCOMPARE(host.lastListQuery().queryItemValue(QStringLiteral("folder_id")),
                 QStringLiteral("2"));
        QVERIFY(chips->chips().at(2)->isSelected());
        QVERIFY(!chips->chips().at(0)->isSelected());
        // Typing then leaving only the search field cleared again: no keyword is kept.
        QTest::keyClicks(picker->searchField(), QStringLiteral("x"));
        picker->searchField()->clear();
        QVERIFY(!picker->viewModel().keyword().has_value());
    }

    void enterSearchesAndTheClearButtonStartsOver() {
        PickerHost host;
        WidgetPushWord *picker = host.picker();
        QLineEdit *field = picker->searchField();
        auto *clear = field->findChild<QAction *>("clearSearch");
        QVERIFY(!clear->isVisible());
        // This keyword fits a single script, so one card proves that the search was applied.
        field->insert(QStringLiteral("开场话术 13"));
        QVERIFY(clear->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(PickerHost::waitForCards(picker, 1));
        QCOMPARE(host.lastListQuery().queryItemValue(QStringLiteral("keyword")),
                 QStringLiteral("开场话术 13"));
        // Holding Enter searches once.
        const int before = host.standin.requestsTo(kList).size();
        // The delay keeps the reply back until the clock is advanced, so the search is still
        // running when the requests are counted.
        host.standin.api().setReplyDelay(kList, 100);
        field->setText(QStringLiteral("开场话术 1"));
        for (bool repeat : {false, true, true, true}) {
            // Made by hand to set the auto-repeat flag: the first press is a real one, the three
            // after it are what a held key produces.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), repeat);
            QApplication::sendEvent(field, &press);
        }
        QTRY_COMPARE(int(host.standin.requestsTo(kList).size()), before + 1);
        host.clock.clock().advance(100);
        QTRY_VERIFY(!picker->viewModel().loading());
        // Without this the next reply would wait for another step of the clock, and the cards
        // after clearing would never come.
        host.standin.api().setReplyDelay(kList, 0);
        const int sent = host.standin.requestsTo(kList).size();
        clear->trigger();
        QVERIFY(field->text().isEmpty());
        QVERIFY(!clear->isVisible());
        QVERIFY(PickerHost::waitForCards(picker, 14));
        // Emptying the field and starting over must cost one request together, not one each. The
        // keyword is then left out of the query altogether rather than sent empty.
        QCOMPARE(host.standin.requestsTo(kList).size(), sent + 1);
        QVERIFY(!host.lastListQuery().hasQueryItem(QStringLiteral("keyword")));
    }

    void theBoardsDialogClosesWithScriptAndChip_data() {
        QTest::addColumn<int>("taps");
        QTest::newRow("one-tap") << 1;
        QTest::newRow("double-tap") << 2;
    }
    void theBoardsDialogClosesWithScriptAndChip() {
        QFETCH(int, taps);
        PickerHost host;
        // The dialog is a child of the window as soon as this returns, while the future stays open
        // until a script is pushed or the dialog is dismissed.
        const Future<std::optional<PushedWord>> picked = WidgetPushWord::showDialog(&host.window);
        auto *dialog = host.window.findChild<OverlayDialog *>();
        auto *sheet = dialog->findChild<DialogSheet *>();
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->width(), 900);
        // The sheet takes 86 percent of the window's height: 800 px gives 688.
        QCOMPARE(sheet->height(), int(800 * 0.86));
        auto *picker = dialog->findChild<WidgetPushWord *>();
        QVERIFY(PickerHost::waitForCards(picker));
        QTest::mouseClick(picker->findChild<FolderChipBar *>()->chips().at(2), Qt::LeftButton);
        QVERIFY(PickerHost::waitForCards(picker, 3));
        QSignalSpy pushed(picker, &WidgetPushWord::pushed);
        WidgetWordItem *card = picker->findChildren<WidgetWordItem *>().first();
        // Copied before the taps, because the card may be gone once the dialog closes.
        const qint64 id = *card->item().id;
        for (int i = 0; i < taps; ++i)
            QTest::mouseClick(card->pushButton(), Qt::LeftButton);
        if (taps == 2) // the second tap may reach another card before the dialog is gone
            QTest::mouseClick(picker->findChildren<WidgetWordItem *>().last()->pushButton(),
                              Qt::LeftButton);
        // However many taps land, the first one decides, so neither the second tap nor the other
        // card may add a push.
        QCOMPARE(pushed.size(), 1);
        const Result<std::optional<PushedWord>> &result = waitFor(picked, 5000);
        // The second value is the position of the chosen chip, here 2 for the third one, and not
        // the folder's id, which happens to be 2 as well.
        QCOMPARE(result.value(), std::optional<PushedWord>(PushedWord{id, 2}));
        QTRY_VERIFY(!host.window.findChild<OverlayDialog *>());
    }

    void dismissingTheDialogChoosesNothing() {
        PickerHost host;
        const Future<std::optional<PushedWord>> picked = WidgetPushWord::showDialog(&host.window);
        auto *dialog = host.window.findChild<OverlayDialog *>();
        // A point near the corner lies beside the sheet, which is narrower than the window.
        // Dismissing still completes the future with a value, an empty optional, and not with an
        // error.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(waitFor(picked, 5000).value(), std::nullopt);
    }

    // The console's picker hands every push on and stays; a script without an id pushes nothing.
    void withAnActionEveryPushIsHandedOn() {
        PickerHost host;
        QList<PushedWord> pushes;
        WidgetPushWord *picker = host.picker([&](qint64 id, int index) {
            pushes.append({id, index});
        });
        WidgetWordItem *card = picker->findChildren<WidgetWordItem *>().first();
        QTest::mouseClick(card->pushButton(), Qt::LeftButton);
        QTest::mouseClick(card->pushButton(), Qt::LeftButton);
        QCOMPARE(pushes.size(), 2);
        // No chip was clicked, so the index is 0, the chip for all folders.
        QCOMPARE(pushes.first(), (PushedWord{*card->item().id, 0}));
        QVERIFY(picker->isVisible());

        // Replaces one list reply with a script that has a title but no id. Its card is still
        // shown and can be clicked, yet the number of pushes must stay at two.
        host.standin.api().injectFault(
            kList, {200, R"({"code":1,"msg":"ok","time":1,"data":{"data":[{"title":"无编号"}]}})"});
        picker->viewModel().refresh();
        QVERIFY(PickerHost::waitForCards(picker, 1));
        QTest::mouseClick(picker->findChild<WidgetWordItem *>()->pushButton(), Qt::LeftButton);
        QCOMPARE(pushes.size(), 2);
    }

    void cardsShowTheirScript() {
        PickerHost host;
        // With these two there are 16 scripts for a page of 15, so the cards looked up below must
        // all sort onto the first page.
        host.addScript(QStringLiteral("<img src=\"file:///dev/zero\">"), 3, 1);
        host.addScript(QStringLiteral("<b>普通</b>"), 3, 2);
        WidgetPushWord *picker = host.picker();
        WidgetWordItem *pinned =
            cardTitled(picker, QStringLiteral("<img src=\"file:///dev/zero\">"));
        QVERIFY(pinned);
        QVERIFY(pinned->hasRibbon());
        QCOMPARE(pinned->findChild<ElidedText *>("wordTitle")->shownLines(),
                 QStringList{QStringLiteral("<img src=\"file:///dev/zero\">")});
        QCOMPARE(pinned->findChild<ElidedText *>("wordTime")->shownLines(),
                 QStringList{QStringLiteral("2026-02-03 04:05")});
        // Compares the full text and not the shown lines, because the tag is held to 70 px and may
        // be elided.
        QCOMPARE(pinned->findChild<ElidedText *>("wordFolderTag")->text(),
                 QStringLiteral("Weekly notes"));
        QVERIFY(pinned->findChild<ElidedText *>("wordFolderTag")->width() <= 70);
        WidgetWordItem *plain = cardTitled(picker, QStringLiteral("<b>普通</b>"));
        QVERIFY(plain && !plain->hasRibbon()); // is_top other than 1: no ribbon
        QVERIFY(!cardTitled(picker, QStringLiteral("开场话术 1"))->hasRibbon());
        pinned->grab(); // painting the markup as text does not read the file
    }

    void theMemoryLabelExplainsTheSwitch() {
        PickerHost host;
        WidgetPushWord *picker = host.picker();
        QTest::mouseClick(picker->findChild<QToolButton *>("memoryLabel"), Qt::LeftButton);
        CustomDialog *help = nullptr;
        QTRY_VERIFY((help = host.window.findChild<CustomDialog *>()));
        QCOMPARE(help->findChild<QLabel *>("content")->text(),
                 QStringLiteral("开启后，直播过程中切换其他台词，读完之后再切换回来，可以重新定位到"
                                "上一个台词读到的位置。"));
        // Accepts both ways of having no cancel button: never created, or created and hidden.
        QVERIFY(!help->findChild<QPushButton *>("cancel") ||
                !help->findChild<QPushButton *>("cancel")->isVisible());
        help->reject();
    }

    void thePageBarWaitsForThePage() {
        PickerHost host;
        // Together with the 14 demo scripts this makes 34, which at 15 to a page gives three
        // pages.
        for (int i = 0; i < 20; ++i)
            host.addScript(QStringLiteral("多页 %1").arg(i), 1);
        WidgetPushWord *picker = host.picker();
        auto *bar = picker->findChild<PaginationBar *>();
        QCOMPARE(bar->totalPages(), 3);
        auto *next = bar->findChild<QToolButton *>("nextPage");
        QVERIFY(next->isEnabled());
        host.standin.api().setReplyDelay(kList, 200);
        const int sent = host.standin.requestsTo(kList).size();
        QTest::mouseClick(next, Qt::LeftButton);
        QVERIFY(bar->loading());
        QVERIFY(!next->isEnabled());
        QTRY_COMPARE(int(host.standin.requestsTo(kList).size()), sent + 1);
        host.clock.clock().advance(200);
        QTRY_VERIFY(!bar->loading() && bar->page() == 2);
        QVERIFY(next->isEnabled());
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the generated .moc has to be included below,
// after the class is defined.
QTEST_MAIN(TestPushWordPage)
#include "tst_push_word_page.moc"
