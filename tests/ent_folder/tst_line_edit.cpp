// The line edit dialog against the stand-in: how each mode fills the texts and the category, an
// edited line whose category is gone, what a save sends (null for blanks, one request per
// press, the texts locked until the answer), the counters, the 1,000-unit limit for typing,
// paste and input methods, leaving with the question (also during a slow save and on a close of
// the window), an unreachable service, and a dialog torn down with its window.
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "core/window/window_close_guard.h"
#include "ent_folder_fixture.h"
#include "features/entertainment_folder/entertainment_line_edit_dialog.h"
#include "features/entertainment_folder/entertainment_line_edit_vm.h"
#include "test_support.h"
#include "widgets/length_limited_text_edit.h"
#include "widgets/setting_slider.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Test tables store their cells as metatypes, and seedFillsTheDialog has the mode as a column.
Q_DECLARE_METATYPE(EntertainmentLineEditMode)

namespace {
// Both paths are also the keys under which the fixture counts requests and keeps the last body.
// Held replies and injected faults are set by path too.
const QString kAdd = QStringLiteral("/api/interaction/addCustomize");
const QString kEdit = QStringLiteral("/api/interaction/editCustomize");

// Builds a line the way a page would hand it to the editor. The id and the category id may be
// absent, so a test can ask what happens without them. The content is fixed at five characters,
// which the "字数5" check in dialogAsTheUserMeetsIt depends on.
ContentItem seedLine(std::optional<qint64> id, std::optional<qint64> categoryId,
                     const QString &search, const QString &categoryTitle = {}) {
    ContentItem line;
    line.id = id;
    line.categoryId = categoryId;
    line.search = search;
    line.content = QStringLiteral("欢迎宝宝们");
    // The category object is set only when a title is given. Its title matters for copies, where
    // it can stand in for an empty search word.
    if (!categoryTitle.isEmpty()) {
        Category category;
        category.title = categoryTitle;
        line.category = category;
    }
    return line;
}
} // namespace

// The tests work at two levels. Some drive a view model alone, built by loadedVm, and read its
// messages from toasts_. The others open the real dialog in window_ through openDialog and look at
// ToastLayer, because toasts_ hears nothing from a dialog's own view model.
class TestLineEdit : public QObject {
    Q_OBJECT
    std::unique_ptr<EntFolderFixture> fixture_;
    // Parent of the dialogs, their overlays and the questions, so the tests find them with
    // findChild and destroying the window destroys them all. It is declared after fixture_ and
    // therefore also goes first when the members are destroyed.
    std::unique_ptr<QWidget> window_;
    QStringList toasts_;

    // Returns the view model only after init() has finished, so the categories are loaded and the
    // selection is made before a test reads or saves. The message callback captures this object
    // and appends to toasts_.
    std::unique_ptr<EntertainmentLineEditVm> loadedVm(EntertainmentLineEditMode mode,
                                                      std::optional<ContentItem> seed = {},
                                                      std::optional<qint64> preset = {}) {
        auto vm = std::make_unique<EntertainmentLineEditVm>(
            mode, std::move(seed), preset, [this](const QString &text) { toasts_.append(text); });
        waitFor(vm->init());
        return vm;
    }

    // Opens the dialog through the same function the program calls and waits until its categories
    // have loaded. The caller checks the pointer for null. When `result` is given it receives the
    // future that finishes with true for a saved line and false for leaving.
    EntertainmentLineEditDialog *openDialog(EntertainmentLineEditMode mode,
                                            std::optional<ContentItem> seed = {},
                                            Future<bool> *result = nullptr) {
        const Future<bool> saved = showEntertainmentLineEditDialog(window_.get(), mode, seed);
        if (result)
            *result = saved;
        // The dialog must exist as soon as the show call returns, so there is no polling here.
        // findChild searches the whole tree, so it does not matter how deep inside the overlay the
        // dialog sits.
        auto *dialog = window_->findChild<EntertainmentLineEditDialog *>();
        if (dialog)
            QTest::qWaitFor([dialog] { return !dialog->vm()->loading(); }, 5000);
        return dialog;
    }

private Q_SLOTS:
    // Runs before each test function and also before each row of a table, so rows share neither
    // service data nor messages.
    void init() {
        toasts_.clear();
        fixture_ = std::make_unique<EntFolderFixture>();
        QVERIFY2(fixture_->started(), qPrintable(fixture_->error()));
        window_ = std::make_unique<ToastHostWindow>();
        window_->activateWindow();
        // A widget gets the keyboard focus only in an active window, and several tests focus
        // fields and type into them.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // The window goes first, so that dialogs are destroyed while the service they talk to still
    // exists. Resetting is harmless when a test has already destroyed the window itself.
    void cleanup() {
        window_.reset();
        fixture_.reset();
    }

    // The category ids refer to the fixture's seed: 1, 2 and 4 are shown, 3 is hidden, and 99 does
    // not exist.
    void seedFillsTheDialog_data() {
        QTest::addColumn<EntertainmentLineEditMode>("mode");
        QTest::addColumn<std::optional<ContentItem>>("seed");
        QTest::addColumn<std::optional<qint64>>("preset");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("content");
        QTest::addColumn<qint64>("category"); // -1: none chosen
        using Mode = EntertainmentLineEditMode;
        // A named empty optional gives the cell exactly the column's type, which a bare
        // std::nullopt would not.
        const std::optional<qint64> none;
        QTest::newRow("create-preset")
            << Mode::create << std::optional<ContentItem>() << std::optional<qint64>(2) << QString()
            << QString() << qint64(2);
        // A new line has no category to lose, so an unknown preset falls back to the first
        // category, id 1. The edit rows below have no such fallback.
        QTest::newRow("create-unknown-preset-takes-first")
            << Mode::create << std::optional<ContentItem>() << std::optional<qint64>(99)
            << QString() << QString() << qint64(1);
        QTest::newRow("edit-own-category")
            << Mode::edit << std::optional<ContentItem>(seedLine(7, 4, QStringLiteral("欢迎")))
            << none << QStringLiteral("欢迎") << QStringLiteral("欢迎宝宝们") << qint64(4);
        // Category 3 is hidden but still offered, so editing a line in it keeps the line where it
        // is.
        QTest::newRow("edit-hidden-category")
            << Mode::edit << std::optional<ContentItem>(seedLine(7, 3, QString())) << none
            << QString() << QStringLiteral("欢迎宝宝们") << qint64(3);
        // Falling back to the first category here would silently move the user's line on the next
        // save.
        QTest::newRow("edit-category-gone-chooses-none")
            << Mode::edit << std::optional<ContentItem>(seedLine(7, 99, QString())) << none
            << QString() << QStringLiteral("欢迎宝宝们") << qint64(-1);
        QTest::newRow("edit-without-category-chooses-none")
            << Mode::edit << std::optional<ContentItem>(seedLine(7, none, QString())) << none
            << QString() << QStringLiteral("欢迎宝宝们") << qint64(-1);
        // The line has no search word, so its category title fills the field. The preset 2 wins
        // over the line's own category 1.
        QTest::newRow("copy-takes-category-title-and-preset")
            << Mode::copyFromSystem
            << std::optional<ContentItem>(seedLine(7, 1, QString(), QStringLiteral("欢迎新人")))
            << std::optional<qint64>(2) << QStringLiteral("欢迎新人")
            << QStringLiteral("欢迎宝宝们") << qint64(2);
        // The line has its own search word, so the title "x" is ignored. Without a preset the
        // line's category 2 stays chosen.
        QTest::newRow("copy-keeps-search-word")
            << Mode::copyFromSystem
            << std::optional<ContentItem>(
                   seedLine(7, 2, QStringLiteral("谢谢"), QStringLiteral("x")))
            << none << QStringLiteral("谢谢") << QStringLiteral("欢迎宝宝们") << qint64(2);
    }
    void seedFillsTheDialog() {
        QFETCH(EntertainmentLineEditMode, mode);
        QFETCH(std::optional<ContentItem>, seed);
        QFETCH(std::optional<qint64>, preset);
        QFETCH(QString, search);
        QFETCH(QString, content);
        QFETCH(qint64, category);
        auto vm = loadedVm(mode, seed, preset);
        // The seed's three shown categories and the one hidden one.
        QCOMPARE(vm->categories().size(), 4); // shown and hidden, the service's and own
        QCOMPARE(vm->searchText(), search);
        QCOMPARE(vm->contentText(), content);
        // -1 means nothing is chosen and -2 a chosen category without an id, so the two cannot be
        // mistaken for each other.
        QCOMPARE(vm->selectedCategory() ? vm->selectedCategory()->id.value_or(-2) : qint64(-1),
                 category);
        if (category >= 0)
            return;
        // A line whose category is gone is not moved anywhere unseen: the user is asked.
        QVERIFY(!waitFor(vm->save()).value());
        QCOMPARE(toasts_, QStringList({QStringLiteral("请选择娱乐分类")}));
        // The refusal happens before anything is sent, not as an answer of the service.
        QCOMPARE(fixture_->requestCount(kEdit), 0);
    }

    // The expected values are QJsonValue rather than QString, because a string column could not
    // tell null from an empty text.
    void whatASaveSends_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QJsonValue>("sentSearch");
        QTest::addColumn<QJsonValue>("sentContent");
        // Spaces around the search word are dropped, while spaces in the content belong to the
        // line and are kept.
        QTest::newRow("trimmed-search-untrimmed-content")
            << QStringLiteral("  欢迎 ") << QStringLiteral("  你好  ") << QJsonValue("欢迎")
            << QJsonValue("  你好  ");
        QTest::newRow("blanks-are-null")
            << QStringLiteral("   ") << QStringLiteral(" \n ") << QJsonValue(QJsonValue::Null)
            << QJsonValue(QJsonValue::Null);
        QTest::newRow("markup-as-typed") << QStringLiteral("<b>") << QStringLiteral("<img src=x>")
                                         << QJsonValue("<b>") << QJsonValue("<img src=x>");
    }
    void whatASaveSends() {
        QFETCH(QString, search);
        QFETCH(QString, content);
        QFETCH(QJsonValue, sentSearch);
        QFETCH(QJsonValue, sentContent);
        auto vm = loadedVm(EntertainmentLineEditMode::create, {}, 4);
        vm->setSearchText(search);
        vm->setContentText(content);
        const Future<bool> first = vm->save();
        // No events run between the two calls, so the first save is still under way. The second
        // must finish normally with false, not with an error, and must send nothing.
        const Future<bool> second = vm->save(); // a double press
        QVERIFY(vm->saving());
        waitFor(first);
        QVERIFY(waitFor(second).ok() && !second.result().value());
        // Blank content counts as one request too: it is sent as null and the service does the
        // refusing.
        QCOMPARE(fixture_->requestCount(kAdd), 1);
        const QJsonObject body = fixture_->lastBody(kAdd);
        QCOMPARE(body.value(QStringLiteral("category_id")).toInteger(), 4);
        QCOMPARE(body.value(QStringLiteral("search")), sentSearch);
        QCOMPARE(body.value(QStringLiteral("content")), sentContent);
        // The service refuses a line without text; the dialog says so and stays usable.
        QCOMPARE(first.result().value(), !sentContent.isNull());
        // After a successful save saving() stays true, so a further press sends nothing. After a
        // refusal it drops back to false and the user can try again.
        QCOMPARE(vm->saving(), !sentContent.isNull());
        if (sentContent.isNull())
            QCOMPARE(toasts_, QStringList({QStringLiteral("请输入内容")}));
    }

    // The service cannot be reached: the user is told, the texts stay, and the same line is
    // saved with one request once the service is back.
    void unreachableServiceThenSaved() {
        auto vm = loadedVm(EntertainmentLineEditMode::create, {}, 4);
        vm->setContentText(QStringLiteral("断网时写的"));
        fixture_->cutOffService();
        QVERIFY(!waitFor(vm->save()).value());
        QCOMPARE(toasts_, QStringList({QStringLiteral("网络连接失败")}));
        QVERIFY(!vm->saving());
        QCOMPARE(vm->contentText(), QStringLiteral("断网时写的"));
        fixture_->restoreService();
        QVERIFY(waitFor(vm->save()).value());
        // The failed attempt never reached the service, so only the second save is counted.
        QCOMPARE(fixture_->requestCount(kAdd), 1);
        QCOMPARE(fixture_->lastBody(kAdd).value(QStringLiteral("content")).toString(),
                 QStringLiteral("断网时写的"));
    }

    void editSendsTheIdOrRefuses() {
        // Without an id the service could not know which line to change, so the save ends with a
        // message and false.
        auto vm = loadedVm(EntertainmentLineEditMode::edit, seedLine(std::nullopt, 4, QString()));
        QVERIFY(!waitFor(vm->save()).value());
        QCOMPARE(toasts_, QStringList({QStringLiteral("无法保存：缺少台词 id")}));
        // The line is created in the service first, so that the edit has something to change.
        const qint64 id = fixture_->addOwnLines(4, 1).first();
        auto edit =
            loadedVm(EntertainmentLineEditMode::edit, seedLine(id, 4, QStringLiteral("旧")));
        edit->setContentText(QStringLiteral("新的一句"));
        QVERIFY(waitFor(edit->save()).value());
        // Comparing the whole object makes an extra or a missing key fail as well. Only the
        // content was changed, yet the seed's search word and category are sent along.
        QCOMPARE(fixture_->lastBody(kEdit),
                 QJsonObject(
                     {{"category_id", 4}, {"content", "新的一句"}, {"search", "旧"}, {"id", id}}));
    }

    // The estimate matches four units a second: 400 units are 100 seconds, shown as 1分40秒. Two
    // units are half a second and show as 0, so the value is not rounded up.
    void counters_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("estimate");
        QTest::newRow("empty") << 0 << QStringLiteral("字数0") << QStringLiteral("预计:0秒");
        QTest::newRow("two") << 2 << QStringLiteral("字数2") << QStringLiteral("预计:0秒");
        QTest::newRow("four-hundred")
            << 400 << QStringLiteral("字数400") << QStringLiteral("预计:1分40秒");
    }
    void counters() {
        QFETCH(int, units);
        QFETCH(QString, count);
        QFETCH(QString, estimate);
        QCOMPARE(EntertainmentLineEditVm::countText(units), count);
        QCOMPARE(EntertainmentLineEditVm::estimateText(units), estimate);
    }

    // Typed keys, pasted text and input method commits enter a text edit by different routes, so a
    // limit on one of them would not hold for the others.
    void contentLimitHolds_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("typing") << QStringLiteral("typing");
        QTest::newRow("paste") << QStringLiteral("paste");
        QTest::newRow("input-method") << QStringLiteral("input-method");
    }
    void contentLimitHolds() {
        QFETCH(QString, how);
        EntertainmentLineEditDialog *dialog = openDialog(EntertainmentLineEditMode::create);
        QVERIFY(dialog);
        LengthLimitedTextEdit *field = dialog->contentField();
        field->setFocus();
        // 999 units leave room for exactly one more, so each route below has to cut its input.
        field->setPlainText(QString(999, QLatin1Char('a')));
        // Setting the text leaves the cursor at the start, and the expected results have the new
        // input at the end.
        field->moveCursor(QTextCursor::End);
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two units
        if (how == QStringLiteral("typing")) {
            // "b" becomes unit 1,000 and "c" is dropped.
            QTest::keyClicks(field, QStringLiteral("bc"));
            QCOMPARE(field->toPlainText(), QString(999, QLatin1Char('a')) + QStringLiteral("b"));
        } else if (how == QStringLiteral("paste")) {
            // The emoji is a surrogate pair, and 999 + 2 is 1,001, so the cut would fall inside
            // it. The pair is dropped whole, and the "xyz" after it does not move up into the free
            // place.
            QApplication::clipboard()->setText(smile + QStringLiteral("xyz"));
            field->paste();
            QCOMPARE(field->toPlainText(), QString(999, QLatin1Char('a'))); // no half emoji
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("你好"));
            // The commit delivers both characters at once without key events. 999 + 2 is one too
            // many, so only the first is kept.
            QApplication::sendEvent(field, &commit);
            QCOMPARE(field->toPlainText(), QString(999, QLatin1Char('a')) + QStringLiteral("你"));
        }
        QVERIFY(field->length() <= 1000);
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("字数%1").arg(field->length()));
        // A save sends the view model's text, so it has to hold the shortened text and not the
        // input as it arrived.
        QCOMPARE(dialog->vm()->contentText(), field->toPlainText());
    }

    void dialogAsTheUserMeetsIt() {
        const qint64 id = fixture_->addOwnLines(4, 1).first();
        Future<bool> result;
        EntertainmentLineEditDialog *dialog = openDialog(
            EntertainmentLineEditMode::edit, seedLine(id, 4, QStringLiteral("<b>搜</b>")), &result);
        QVERIFY(dialog);
        QVERIFY(dialog->width() <= EntertainmentLineEditDialog::maxWidth);
        QCOMPARE(dialog->height(), qRound(800 * EntertainmentLineEditDialog::heightShare));
        QCOMPARE(dialog->searchField()->text(), QStringLiteral("<b>搜</b>"));
        // Category titles are typed by users. Under QLabel's default format, a title that looks
        // like markup would be rendered instead of shown as written.
        QCOMPARE(dialog->categoryLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->categoryLabel()->text(), QStringLiteral(" 娱乐分类:  我的常用语"));
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("字数5"));
        QCOMPARE(dialog->fontSlider()->minimum(), 12.0);
        QCOMPARE(dialog->fontSlider()->maximum(), 28.0);
        // 28 - 12 = 16 divisions make each step of the slider one pixel.
        QCOMPARE(dialog->fontSlider()->divisions(), 16);
        QCOMPARE(dialog->contentField()->font().pixelSize(), 16);

        // A tap beside the dialog closes nothing; leaving asks first, "取消" stays.
        auto *overlay =
            window_->findChild<OverlayDialog *>(QStringLiteral("entertainmentLineEdit"));
        // The point lies in the overlay's corner, outside the dialog.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        drainEvents();
        QVERIFY(!result.isFinished());
        dialog->confirmAndLeave();
        OverlayDialog *question = nullptr;
        QTRY_VERIFY(
            (question = window_->findChild<OverlayDialog *>(QStringLiteral("customDialog"))));
        question->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        drainEvents();
        QVERIFY(!result.isFinished());

        // Two presses of "保存" make one request and close the dialog with true.
        dialog->contentField()->setPlainText(QStringLiteral("改好了"));
        // Both clicks are delivered before any events run, so the second one meets a save that is
        // still under way.
        dialog->saveButton()->click();
        dialog->saveButton()->click();
        QVERIFY(waitFor(result).value());
        QCOMPARE(fixture_->requestCount(kEdit), 1);
        // Polled because the dialog may outlive the finished result by a few events.
        QTRY_VERIFY(!window_->findChild<EntertainmentLineEditDialog *>());
        QVERIFY(ToastLayer::instance().overlays().isEmpty()); // the busy box closed itself
    }

    void leavingWithTheQuestion() {
        Future<bool> result;
        EntertainmentLineEditDialog *dialog =
            openDialog(EntertainmentLineEditMode::create, {}, &result);
        QVERIFY(dialog);
        // Escape is pressed inside a text field and must still lead to the question instead of
        // closing at once.
        QTest::keyClick(dialog->searchField(), Qt::Key_Escape);
        OverlayDialog *question = nullptr;
        QTRY_VERIFY(
            (question = window_->findChild<OverlayDialog *>(QStringLiteral("customDialog"))));
        question->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        QVERIFY(waitFor(result).ok());
        // Leaving is a normal result with false, not an error.
        QCOMPARE(result.result().value(), false);
        QCOMPARE(fixture_->requestCount(kAdd), 0);
    }

    // While "保存中" shows, the texts and the category stay as they were sent.
    void textIsLockedWhileSaving() {
        Future<bool> result;
        EntertainmentLineEditDialog *dialog =
            openDialog(EntertainmentLineEditMode::create, {}, &result);
        QVERIFY(dialog);
        // Typing before the save shows that the fields do take keys, so the unchanged texts
        // further down are the work of the lock.
        QTest::keyClicks(dialog->searchField(), QStringLiteral("sent"));
        QTest::keyClicks(dialog->contentField(), QStringLiteral("line as sent"));
        // Must come before the press. The request then reaches the service but its answer waits,
        // which keeps the dialog in the saving state for as long as the checks need.
        fixture_->api().holdReplies(kAdd);
        dialog->saveButton()->click();
        QVERIFY(fixture_->waitForRequests(kAdd, 1));
        QTest::keyClicks(dialog->contentField(), QStringLiteral(" typed later"));
        QTest::keyClicks(dialog->searchField(), QStringLiteral(" later"));
        QCOMPARE(dialog->contentField()->toPlainText(), QStringLiteral("line as sent"));
        QCOMPARE(dialog->searchField()->text(), QStringLiteral("sent"));
        QCOMPARE(dialog->vm()->contentText(), QStringLiteral("line as sent"));
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("categoryRow"))->isEnabled());
        fixture_->api().releaseReplies(kAdd);
        QVERIFY(waitFor(result).value());
        QCOMPARE(fixture_->lastBody(kAdd).value(QStringLiteral("content")).toString(),
                 QStringLiteral("line as sent"));
    }

    // Leaving during a slow save: the busy box stays until the service answers and then
    // closes by itself, and the opener hears whether the line was saved (it reloads on true).
    void leavingDuringASlowSave_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("saved-after-leaving") << false;
        QTest::newRow("failed-after-leaving") << true;
    }
    // The order is: press save with the answer held, leave through the question, check that the
    // dialog is gone while the save goes on, then release the answer.
    void leavingDuringASlowSave() {
        QFETCH(bool, fails);
        Future<bool> result;
        EntertainmentLineEditDialog *dialog =
            openDialog(EntertainmentLineEditMode::create, {}, &result);
        QVERIFY(dialog);
        dialog->contentField()->setPlainText(QStringLiteral("慢慢保存"));
        if (fails)
            fixture_->api().injectFault(kAdd, LibraryFixture::serverDown());
        fixture_->api().holdReplies(kAdd);
        // Set up before the press so that no message is missed. The message for a failure has to
        // appear even though the dialog that started the save no longer exists.
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        dialog->saveButton()->click();
        QVERIFY(fixture_->waitForRequests(kAdd, 1));
        // Turns null when the dialog is destroyed, so the test can wait for that without touching
        // a dead pointer.
        QPointer<EntertainmentLineEditDialog> watched(dialog);
        dialog->confirmAndLeave();
        OverlayDialog *question = nullptr;
        QTRY_VERIFY(
            (question = window_->findChild<OverlayDialog *>(QStringLiteral("customDialog"))));
        question->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        QTRY_VERIFY(!watched);
        QCOMPARE(ToastLayer::instance().overlays().size(), 1); // "保存中"
        // The dialog is gone, but the opener must not be told false yet, because the line may
        // still be saved.
        QVERIFY(!result.isFinished());
        fixture_->api().releaseReplies(kAdd);
        // A line saved after the user left still counts as true.
        QCOMPARE(waitFor(result).value(), !fails);
        QTRY_VERIFY(ToastLayer::instance().overlays().isEmpty());
        if (fails)
            QTRY_VERIFY(!toasts.isEmpty() &&
                        toasts.last().first().toString() == QStringLiteral("500:服务器内部错误"));
    }

    // A close request of the window asks the dialog's own question: "取消" keeps it (and holds
    // the window), "确定" closes it with false and lets the window go.
    void windowCloseAsksFirst() {
        Future<bool> result;
        EntertainmentLineEditDialog *dialog =
            openDialog(EntertainmentLineEditMode::create, {}, &result);
        QVERIFY(dialog);
        // "cancel" has to come first: it leaves the dialog open for the second round, while
        // "confirm" ends it.
        for (const char *button : {"cancel", "confirm"}) {
            QVERIFY(WindowCloseGuard::instance().interceptClose());
            // The second request is also held back, but it must not put another question on top of
            // the first. The count of 1 below checks this.
            QVERIFY(WindowCloseGuard::instance().interceptClose()); // one question at a time
            QList<OverlayDialog *> questions;
            QTRY_VERIFY(!(questions = window_->findChildren<OverlayDialog *>(
                              QStringLiteral("customDialog")))
                             .isEmpty());
            QCOMPARE(questions.size(), 1);
            questions.first()->findChild<QPushButton *>(QLatin1String(button))->click();
            // The old question must be gone before the next round, or it would be counted and
            // clicked again.
            QTRY_VERIFY(!window_->findChild<OverlayDialog *>(QStringLiteral("customDialog")));
            drainEvents();
            // After "cancel" the guard still holds the window, and after "confirm" it has let go.
            QCOMPARE(WindowCloseGuard::instance().isHeld(), QByteArray(button) == "cancel");
        }
        QCOMPARE(waitFor(result).value(), false);
        // With the dialog closed nobody objects, so a close request now passes straight through.
        QVERIFY(!WindowCloseGuard::instance().interceptClose());
    }

    // The window is destroyed in the middle of a save. The late answer then arrives for a dialog
    // that no longer exists, and it must neither touch it nor leave the busy box behind.
    void tearDownWhileSavingLeavesNothing() {
        EntertainmentLineEditDialog *dialog = openDialog(EntertainmentLineEditMode::create);
        QVERIFY(dialog);
        fixture_->api().holdReplies(kAdd);
        dialog->contentField()->setPlainText(QStringLiteral("一句"));
        dialog->saveButton()->click();
        QTRY_COMPARE(ToastLayer::instance().overlays().size(), 1); // "保存中"
        // The request has to be at the service before the window goes, otherwise there would be no
        // late answer to test.
        QVERIFY(fixture_->waitForRequests(kAdd, 1));
        QPointer<EntertainmentLineEditDialog> watched(dialog);
        window_.reset();
        // Destroying the window destroys its children at once, so no events need to run before
        // this check.
        QVERIFY(!watched);
        // The record of open overlays is shared by the whole program, so an entry left over here
        // would carry into later tests.
        QVERIFY(!OverlayDialog::isAnyOpen());
        fixture_->api().releaseReplies(kAdd);
        drainEvents();
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
    }
};

// Creates the QApplication that widgets need. The .moc file is included because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestLineEdit)
#include "tst_line_edit.moc"
