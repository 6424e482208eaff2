// The script edit dialog against the stand-in, driven as a user would: loading, saving once,
// keeping the folder, the transcription poll, and a script never lost: not to a late or failed
// load, text typed during a save, a user leaving during a slow save, an unreachable service, a
// title cut inside a character or emoji the service cannot store.
#include "core/api/api.h"
#include "core/api/dio_manager.h"
#include "core/utils/clock.h"
#include "core/utils/manual_clock.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/progress_value.h"
#include "core/utils/text_controller.h"
#include "core/utils/toast_layer.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "features/phrases_page/editor/rich_text_area.h"
#include "features/phrases_page/editor/rich_text_controller.h"
#include "features/phrases_page/editor/rich_text_editor.h"
#include "library_fixture.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

namespace {
const QString kAdd = QStringLiteral("/api/dialogue/add");
const QString kEdit = QStringLiteral("/api/dialogue/edit");
const QString kFind = QStringLiteral("/api/dialogue/find");
const QString kStatus = QStringLiteral("/api/transcribe/status");

// Typing as an input method delivers it: key events that carry the text, one character each
// (an emoji is one event of two UTF-16 units).
void typeText(QWidget *widget, const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate takes the next unit along, while one at the very end of the text goes
        // out alone. For "a😀" the loop sends one unit at index 0 and two at index 1.
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString typed = text.mid(i, units);
        // The loop's own ++i supplies the last step, so a pair moves i on by two in all.
        i += units - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        // sendEvent() calls the widget's handler before it returns and needs no keyboard focus, so
        // a title can be typed without focusing its field.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &release);
    }
}

// Skips a high surrogate with its low partner as one character. Any surrogate met outside such a
// pair, like the half left by a cut through an emoji, makes the text malformed; empty text passes.
bool isWellFormed(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return false;
    }
    return true;
}

OverlayDialog *openQuestion(QWidget *window) {
    OverlayDialog *question = nullptr;
    // The result of the wait is not used: after 10 seconds without an open dialog the pointer is
    // still null, and the caller's QVERIFY reports that. Testing isOpen() leaves out a dialog that
    // was already answered but is still a child of the window.
    QTest::qWaitFor(
        [&] {
            for (OverlayDialog *dialog :
                 window->findChildren<OverlayDialog *>(QStringLiteral("customDialog")))
                if (dialog->isOpen())
                    question = dialog;
            return question != nullptr;
        },
        10000);
    return question;
}

// Presses the question's button ("confirm" or "cancel").
void answer(OverlayDialog *question, const char *button) {
    // The name has to be the object name of a button inside the question, since the button found
    // is clicked without a check.
    question->findChild<QPushButton *>(QLatin1String(button))->click();
}

// A label that does not exist gives a text no label shows, so a failed comparison prints it
// instead of the test crashing on a null pointer.
QString labelText(QWidget *page, const char *name) {
    auto *label = page->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}
} // namespace

class TestEditWord : public QObject {
    Q_OBJECT
    std::unique_ptr<LibraryFixture> fixture_;
    std::unique_ptr<QWidget> window_;

    // Shows the dialog and hands out the future that tells the opener how it ended: true after a
    // save, false after leaving without one. The page is looked up as a child of the window, and
    // findChild() gives one match, so a test should have one dialog open at a time.
    PageEditWord *open(const EditWordArgs &args, Future<std::optional<bool>> *result = nullptr) {
        const Future<std::optional<bool>> shown = PageEditWord::show(window_.get(), args);
        if (result)
            *result = shown;
        PageEditWord *page = window_->findChild<PageEditWord *>();
        return page;
    }
    void pressSave(PageEditWord *page) {
        // click() does nothing on a disabled button, so the shortcut is what shows that a save is
        // refused by more than the button's state.
        QTest::keyClick(page->editor()->textArea(), Qt::Key_S, Qt::ControlModifier);
    }

private Q_SLOTS:
    void init() {
        fixture_ = std::make_unique<LibraryFixture>();
        QVERIFY2(fixture_->started(), qPrintable(fixture_->error()));
        window_ = std::make_unique<ToastHostWindow>();
        // Shortcuts (Ctrl+S, Escape) reach only the active window.
        QApplication::setActiveWindow(window_.get());
        // The window system activates a window in its own time. Without this wait the first
        // shortcut could be sent before the window can receive it.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void cleanup() {
        // The window goes first and takes a dialog that is still open with it, while the service
        // that dialog talks to still exists. Qt Test also calls cleanup() after a failed test, so
        // nothing is left for the next one.
        window_.reset();
        fixture_.reset();
    }

    void newScriptIsAdded() {
        Future<std::optional<bool>> result;
        PageEditWord *page = open({}, &result);
        QVERIFY(page);
        QCOMPARE(page->width(), PageEditWord::maxWidth);
        // The host window is 1200 x 800, so the dialog has room for its full width, while its
        // height is a share of the 800.
        QCOMPARE(page->height(), qRound(800 * PageEditWord::heightShare));
        QCOMPARE(labelText(page, "wordCount"), QStringLiteral("字数0"));
        QCOMPARE(labelText(page, "readingTime"), QStringLiteral("预计:0秒"));
        QCOMPARE(labelText(page, "folderLabel"), QStringLiteral(" 文件夹:  无"));
        // 24 characters are typed, and the title sent further down must hold the first 20 of them.
        typeText(page->titleField(),
                 QStringLiteral("一二三四五六七八九十一二三四五六七八九十多出来的"));
        page->editor()->textArea()->setFocus();
        typeText(page->editor()->textArea(), QStringLiteral("<b>不是标签"));
        QTest::keyClick(page->editor()->textArea(), Qt::Key_Return, Qt::ShiftModifier);
        typeText(page->editor()->textArea(), QStringLiteral("第二行"));
        // The count covers the characters of the typed tag and the line break too: 7 for the first
        // line, 1 for the break and 3 for the second line make 11.
        QTRY_COMPARE(labelText(page, "wordCount"), QStringLiteral("字数11"));
        // A spy records only what is emitted after it is made, so it has to exist before the save
        // starts.
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        pressSave(page);
        QVERIFY(waitFor(result).ok());
        QCOMPARE(result.result().value(), std::optional<bool>(true));
        const QJsonObject body = fixture_->lastBody(kAdd);
        QCOMPARE(body.value(QStringLiteral("title")).toString(),
                 QStringLiteral("一二三四五六七八九十一二三四五六七八九十"));
        // Typed tags stay text, and Shift+Enter's line break is a line end.
        const QString content = body.value(QStringLiteral("content")).toString();
        QVERIFY2(!content.contains(QStringLiteral("<b>不")), qPrintable(content));
        QVERIFY2(content.contains(QStringLiteral("\n第二行")), qPrintable(content));
        // No folder is sent as an explicit null. A key left out would give an undefined value,
        // which is not null.
        QVERIFY(body.contains(QStringLiteral("folder_id")));
        QVERIFY(body.value(QStringLiteral("folder_id")).isNull());
        QTRY_VERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("添加成功"));
    }

    // An untitled script is sent with no title; the service's answer is shown and the dialog
    // keeps the text, so that a title can be added and the script saved.
    void untitledScriptIsAnsweredByTheService() {
        Future<std::optional<bool>> result;
        PageEditWord *page = open({}, &result);
        QVERIFY(page);
        page->editor()->textArea()->setFocus();
        typeText(page->editor()->textArea(), QStringLiteral("没有标题的台词"));
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        pressSave(page);
        QVERIFY(fixture_->waitForRequests(kAdd, 1));
        const QJsonObject body = fixture_->lastBody(kAdd);
        QVERIFY(body.contains(QStringLiteral("title")));
        QVERIFY(body.value(QStringLiteral("title")).isNull());
        QTRY_VERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("请输入标题"));
        // After the refusal the dialog must be usable again and the opener must not have been told
        // anything, or the second save below could not take place.
        QTRY_VERIFY(page->saveButton()->isEnabled());
        QVERIFY(!result.isFinished());
        QCOMPARE(page->vm()->plainWord(), QStringLiteral("没有标题的台词"));

        // The field is still empty, so typing gives the whole title. The second request then
        // becomes the one lastBody() reads, in place of the first with its null title.
        typeText(page->titleField(), QStringLiteral("补上标题"));
        pressSave(page);
        QVERIFY(waitFor(result).ok());
        QCOMPARE(result.result().value(), std::optional<bool>(true));
        QCOMPARE(fixture_->lastBody(kAdd).value(QStringLiteral("title")).toString(),
                 QStringLiteral("补上标题"));
    }

    void scriptIsLoadedAndSavedOnce() {
        fixture_->api().holdReplies(kFind);
        Future<std::optional<bool>> result;
        // The fourth argument is the id of the script to load, 7 here, and the edit request must
        // carry the same id back.
        PageEditWord *page = open({{}, false, {}, 7}, &result);
        QVERIFY(fixture_->waitForRequests(kFind, 1));
        // Nothing can be typed or saved before the script is there.
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(!page->editor()->isEnabled());
        QVERIFY(!page->titleField()->isEnabled());
        // This early save must send nothing. The counts at the end, one edit and no add, would
        // give it away.
        pressSave(page);
        fixture_->api().releaseReplies(kFind);
        QTRY_VERIFY(page->saveButton()->isEnabled());
        QCOMPARE(page->titleField()->text(), QStringLiteral("开场话术 7"));
        QTRY_COMPARE(labelText(page, "folderLabel"), QStringLiteral(" 文件夹:  直播话术"));
        // Opening is not an undo step.
        page->vm()->wordController()->undo();
        // If the loaded text were an undo step, the undo above would empty the editor, and the
        // next save could overwrite the script with nothing.
        QVERIFY(page->vm()->wordCount() > 0);

        // Holding the reply keeps the first save under way while two more attempts arrive. Without
        // it the dialog could already be closed by then, and the test would not show that repeated
        // saves are ignored.
        fixture_->api().holdReplies(kEdit);
        page->saveButton()->click();
        page->saveButton()->click();
        pressSave(page);
        QVERIFY(fixture_->waitForRequests(kEdit, 1));
        QVERIFY(!page->saveButton()->isEnabled());
        fixture_->api().releaseReplies(kEdit);
        QVERIFY(waitFor(result).ok());
        QCOMPARE(fixture_->requestCount(kEdit), 1);
        QCOMPARE(fixture_->requestCount(kAdd), 0);
        const QJsonObject body = fixture_->lastBody(kEdit);
        QCOMPARE(body.value(QStringLiteral("id")).toInteger(), 7);
        QCOMPARE(body.value(QStringLiteral("folder_id")).toInteger(), 1);
        // The bold of a loaded script comes back as markup, in contrast to a tag typed by hand,
        // which stays plain text.
        QVERIFY(body.value(QStringLiteral("content"))
                    .toString()
                    .contains(QStringLiteral("<b>大家好</b>")));
    }

    // An editor left empty by a failed load must not be saved over script 7, since that would wipe
    // its text on the service.
    void failedLoadOffersNothingToSave() {
        fixture_->api().injectFault(kFind, LibraryFixture::serverDown());
        PageEditWord *page = open({{}, false, {}, 7});
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("loadError"))->isVisible());
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(!page->editor()->isEnabled());
        pressSave(page);
        // The button and the shortcut are two ways in; calling save() directly shows that the view
        // model itself refuses, gives false and sends no request.
        QVERIFY(!waitFor(page->vm()->save()).value());
        QCOMPARE(fixture_->requestCount(kEdit) + fixture_->requestCount(kAdd), 0);
    }

    // The folder list failed, or the script's folder is beyond its first 100 entries: saving
    // keeps the script in its folder.
    void folderIsKeptWhenNotInTheList_data() {
        QTest::addColumn<bool>("listFails");
        QTest::newRow("folder-list-failed") << true;
        QTest::newRow("more-than-100-folders") << false;
    }
    void folderIsKeptWhenNotInTheList() {
        QFETCH(bool, listFails);
        if (listFails) {
            fixture_->api().injectFault(QStringLiteral("/api/folder/index"),
                                        LibraryFixture::serverDown());
        } else {
            // The service lists folders by falling weigh. The new ones weigh 1000 to 1119, so they
            // come before any lighter folder and fill the first 100 entries on their own.
            fixture_->api().db().transaction([&] {
                for (int i = 0; i < 120; ++i)
                    fixture_->api().db().exec(
                        QStringLiteral(
                            "INSERT INTO folders (user_id, title, weigh) VALUES (1, ?, ?)"),
                        {QStringLiteral("F%1").arg(i), 1000 + i});
                return true;
            });
        }
        Future<std::optional<bool>> result;
        PageEditWord *page = open({{}, false, {}, 7}, &result);
        QTRY_VERIFY(page->saveButton()->isEnabled());
        // The folder list cannot supply this name in either row, so the dialog must get it in some
        // other way and not fall back to showing no folder.
        QCOMPARE(labelText(page, "folderLabel"), QStringLiteral(" 文件夹:  直播话术"));
        page->saveButton()->click();
        QVERIFY(waitFor(result).ok());
        // A null here would take the script out of folder 1 just because its title or text was
        // saved.
        QCOMPARE(fixture_->lastBody(kEdit).value(QStringLiteral("folder_id")).toInteger(), 1);
    }

    // The last argument marks id 3 as an official speech and not one of the user's scripts. Saving
    // must therefore go to the add path with a new script, and no edit may be sent.
    void officialSpeechSavesACopy() {
        Future<std::optional<bool>> result;
        PageEditWord *page = open({{}, false, {}, 3, true}, &result);
        QTRY_VERIFY(page->saveButton()->isEnabled());
        QCOMPARE(page->titleField()->text(), QStringLiteral("官方直播稿 3"));
        QCOMPARE(labelText(page, "folderLabel"), QStringLiteral(" 文件夹:  无"));
        page->saveButton()->click();
        QVERIFY(waitFor(result).ok());
        QCOMPARE(fixture_->requestCount(kEdit), 0);
        QCOMPARE(fixture_->lastBody(kAdd).value(QStringLiteral("title")).toString(),
                 QStringLiteral("官方直播稿 3"));
    }

    void importedTextArrivesAsTyped() {
        WordItem item;
        // The text holds two tags that are never closed. Read as HTML, they could swallow the
        // words after them, so the comparison below asks for every character.
        item.content = QStringLiteral("识别出的 <p 与 <br 原样保留");
        PageEditWord *page = open({item, true});
        QCOMPARE(page->titleField()->text(), QStringLiteral("文档识别结果"));
        QCOMPARE(page->vm()->plainWord(), item.content);
        // Nothing has to be loaded first, so saving is possible at once and the check does not
        // wait.
        QVERIFY(page->saveButton()->isEnabled());
    }

    void transcriptionIsAwaited() {
        // The manual clock must be in place before the page is made, because the poll is to run on
        // it. From then on the poll's time passes only when the test calls advance().
        ManualClockScope clock;
        const auto status = [](int value, const QString &content) {
            return LibraryFixture::envelope(QJsonObject{{"status", value}, {"content", content}});
        };
        // Faults on one path are used up one per request, in the order they were injected. The
        // poll thus sees status 0 three times and then status 2 with the text on the fourth query.
        for (int i = 0; i < 3; ++i)
            fixture_->api().injectFault(kStatus, status(0, {}));
        fixture_->api().injectFault(kStatus, status(2, QStringLiteral("转写 <b>文本</b>")));
        ModelSetting settings;
        settings.config = Config{};
        settings.config->voiceFindUrl = fixture_->api().origin() + kStatus;
        EditWordArgs args;
        args.isTransfer = true;
        args.fileNo = QStringLiteral("job-1");
        auto *page = new PageEditWord(args, settings, window_.get());
        // PageEditWord has a static show() of its own that hides the inherited one, so the base
        // class must be named here.
        page->QWidget::show();
        QVERIFY(!page->saveButton()->isEnabled()); // nothing to save before the text arrives
        QVERIFY(!ToastLayer::instance().overlays().isEmpty());
        int last = 0;
        for (int tick = 1; tick <= 4; ++tick) {
            clock.clock().advance(EditWordVm::pollIntervalMs);
            // Waiting for each query before the next advance keeps ticks and requests in step, so
            // that query number 4 belongs to tick 4.
            QVERIFY(fixture_->waitForRequests(kStatus, tick));
            const int progress = page->vm()->transferProgress()->value();
            // Progress may stand still but not fall, gains at most 3 in one interval and stays
            // below 100. After four ticks it can therefore be 12 at the most.
            QVERIFY(progress - last >= 0 && progress - last <= 3 && progress <= 99);
            last = progress;
        }
        QTRY_VERIFY(page->saveButton()->isEnabled());
        QCOMPARE(page->titleField()->text(), QStringLiteral("识别结果"));
        QCOMPARE(page->vm()->plainWord(), QStringLiteral("转写 <b>文本</b>"));
        QTRY_VERIFY(ToastLayer::instance().overlays().isEmpty());
        // Deleted here while the manual clock still exists. Left to the window, the page would
        // live until cleanup(), after the clock's scope has ended.
        delete page;
    }

    // How a job ends as the dialog sees it: its text on the configured query, a failure, a
    // job that never ends (given up after the limit), and a status sent as text, which is an
    // unreadable reply and not the end of the job.
    void transcriptionEnds_data() {
        // The outcome travels as an int, which a test table can hold without registering a type,
        // and is cast back in the test.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("pollsToFinish");
        QTest::addColumn<bool>("statusAsTextFirst");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("failed");
        using Outcome = StandinTranscriptionOptions::Outcome;
        QTest::newRow("text-on-third-query") << int(Outcome::finish) << 3 << false << 3 << false;
        QTest::newRow("job-fails") << int(Outcome::fail) << 2 << false << 2 << true;
        // The job is finished at its first real query, but the unreadable reply comes before that
        // and uses up a query of its own, so two requests are expected.
        QTest::newRow("status-as-text") << int(Outcome::finish) << 1 << true << 2 << false;
        QTest::newRow("never-ends")
            << int(Outcome::never) << 1 << false << EditWordVm::pollLimit << true;
    }
    void transcriptionEnds() {
        QFETCH(int, outcome);
        QFETCH(int, pollsToFinish);
        QFETCH(bool, statusAsTextFirst);
        QFETCH(int, requests);
        QFETCH(bool, failed);
        StandinTranscriptionOptions options;
        options.outcome = StandinTranscriptionOptions::Outcome(outcome);
        options.pollsToFinish = pollsToFinish;
        options.text = QStringLiteral("第三次查询的转写");
        fixture_->api().setTranscriptionOptions(options);
        QTemporaryFile clip(QDir::tempPath() + QStringLiteral("/clip_XXXXXX.mp3"));
        QVERIFY(clip.open());
        clip.write(QByteArray(1000, 'a'));
        // The upload is given just the file's name, so the bytes have to leave the buffer and be
        // in the file before it starts.
        clip.flush();
        const Result<QString> job = waitFor(Api::apiLiveTranslate(
            fixture_->api().transcribeUploadUrl(), clip.fileName(), QStringLiteral("a.mp3"), {}));
        QVERIFY2(job.ok(), qPrintable(job.error()));
        // This reply comes before the job's own and carries its status as the string "2". If it
        // were taken for the number, the poll would end early with "x" as the text.
        if (statusAsTextFirst)
            fixture_->api().injectFault(
                kStatus, LibraryFixture::envelope(QJsonObject{{"status", "2"}, {"content", "x"}}));

        ManualClockScope clock;
        ModelSetting settings;
        settings.config = Config{};
        settings.config->voiceFindUrl = fixture_->api().origin() + kStatus;
        EditWordArgs args;
        args.isTransfer = true;
        args.fileNo = job.value();
        auto page = std::make_unique<PageEditWord>(args, settings, window_.get());
        // Made after the page but before the first advance. The poll cannot move until the clock
        // does, so no end is missed.
        QSignalSpy ended(page->vm(), &EditWordVm::pollEnded);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        for (int tick = 1; tick <= requests; ++tick) {
            QVERIFY(!page->saveButton()->isEnabled());
            clock.clock().advance(EditWordVm::pollIntervalMs);
            QVERIFY(fixture_->waitForRequests(kStatus, tick));
        }
        // At the limit the dialog has sent its last query but has not given up yet. One more
        // interval ends the poll, and the request count checked below must not grow with it.
        if (outcome == int(StandinTranscriptionOptions::Outcome::never)) {
            drainEvents();
            QVERIFY(ended.isEmpty());
            clock.clock().advance(EditWordVm::pollIntervalMs);
        }
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toBool(), failed);
        // Three further intervals would bring more queries if the poll were still running, so an
        // unchanged count shows that it stopped.
        clock.clock().advance(EditWordVm::pollIntervalMs * 3);
        drainEvents();
        QCOMPARE(fixture_->requestCount(kStatus), requests);
        QTRY_VERIFY(ToastLayer::instance().overlays().isEmpty());
        if (failed) {
            // One failure is told once, and the editor stays empty instead of showing part of a
            // result.
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.first().first().toString(), QStringLiteral("转写任务失败"));
            QVERIFY(page->vm()->plainWord().isEmpty());
        } else {
            QCOMPARE(page->vm()->plainWord(), options.text);
            QCOMPARE(page->titleField()->text(), QStringLiteral("识别结果"));
            QVERIFY(page->saveButton()->isEnabled());
        }
        if (statusAsTextFirst)
            QVERIFY(fixture_->standin().log().contains(QStringLiteral("ModelTransferResult")));
        // No status query may still be on its way once the manual clock is gone.
        page.reset();
        DioManager::getInstance().resetForTests();
        // Objects handed to deleteLater() are destroyed now, while the manual clock is still
        // there, and not when an event loop next runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void closingStopsThePoll() {
        ManualClockScope clock;
        ModelSetting settings;
        settings.config = Config{};
        settings.config->voiceFindUrl = fixture_->api().origin() + kStatus;
        EditWordArgs args;
        args.isTransfer = true;
        args.fileNo = QStringLiteral("job-2");
        auto *page = new PageEditWord(args, settings, window_.get());
        // The waiting box is already up although the page was never shown: constructing it is
        // enough.
        QCOMPARE(ToastLayer::instance().overlays().size(), 1);
        delete page;
        QTRY_VERIFY(ToastLayer::instance().overlays().isEmpty());
        // The page was deleted before its first tick. A poll that outlived it would send its first
        // query during these three intervals.
        clock.clock().advance(EditWordVm::pollIntervalMs * 3);
        drainEvents();
        QCOMPARE(fixture_->requestCount(kStatus), 0);
    }

    // While "保存中" shows, nothing can be typed: what the dialog holds is what was sent. A
    // save the service refused unlocks the text, with the caret where it was.
    void textIsLockedWhileSaving_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("saved") << false;
        QTest::newRow("refused") << true;
    }
    void textIsLockedWhileSaving() {
        QFETCH(bool, refused);
        Future<std::optional<bool>> result;
        PageEditWord *page = open({}, &result);
        typeText(page->titleField(), QStringLiteral("锁定"));
        page->editor()->textArea()->setFocus();
        typeText(page->editor()->textArea(), QStringLiteral("发出的文字"));
        if (refused)
            fixture_->api().injectFault(kAdd, LibraryFixture::serverDown());
        // An injected failure is held back like a normal reply, so both rows go through the same
        // locked state before their outcomes differ.
        fixture_->api().holdReplies(kAdd);
        pressSave(page);
        QVERIFY(fixture_->waitForRequests(kAdd, 1));
        QVERIFY(!page->vm()->canEdit());
        QVERIFY(!page->editor()->isEnabled());
        QVERIFY(!page->titleField()->isEnabled());
        // typeText() sends events straight to the widgets, focused or not, so these lines show
        // that the disabled fields turn typing away themselves.
        typeText(page->editor()->textArea(), QStringLiteral("后来打的字"));
        typeText(page->titleField(), QStringLiteral("改"));
        QCOMPARE(page->vm()->plainWord(), QStringLiteral("发出的文字"));
        QCOMPARE(page->titleField()->text(), QStringLiteral("锁定"));
        fixture_->api().releaseReplies(kAdd);
        if (!refused) {
            QCOMPARE(waitFor(result).value(), std::optional<bool>(true));
            QCOMPARE(fixture_->requestCount(kAdd), 1);
            // After a successful save the dialog is finished and its page may be gone, so the
            // checks below must not touch it.
            return;
        }
        QTRY_VERIFY(page->editor()->isEnabled());
        QVERIFY(page->titleField()->isEnabled());
        // A widget that is disabled loses the keyboard focus, so unlocking alone is not enough:
        // the dialog has to give the focus back to the text.
        QTRY_VERIFY(page->editor()->textArea()->hasFocus());
        typeText(page->editor()->textArea(), QStringLiteral("再补一句"));
        // The new words must follow the old ones. A caret sent back to the start would put them in
        // front.
        QCOMPARE(page->vm()->plainWord(), QStringLiteral("发出的文字再补一句"));
        QVERIFY(!result.isFinished());
    }

    // Leaving during a slow save: the busy box closes when the service answers, the success
    // is told and the opener hears that the script was saved (the list reloads on it).
    void leavingDuringASlowSave_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("saved-after-leaving") << false;
        QTest::newRow("failed-after-leaving") << true;
    }
    void leavingDuringASlowSave() {
        QFETCH(bool, fails);
        Future<std::optional<bool>> result;
        PageEditWord *page = open({}, &result);
        typeText(page->titleField(), QStringLiteral("慢慢保存"));
        page->editor()->textArea()->setFocus();
        typeText(page->editor()->textArea(), QStringLiteral("正文"));
        if (fails)
            fixture_->api().injectFault(kAdd, LibraryFixture::serverDown());
        fixture_->api().holdReplies(kAdd);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        pressSave(page);
        QVERIFY(fixture_->waitForRequests(kAdd, 1));
        QCOMPARE(ToastLayer::instance().overlays().size(), 1); // "保存中"
        // A QPointer turns null when its object is destroyed, so the test can see the page go
        // without touching a dead pointer.
        QPointer<PageEditWord> watched(page);
        page->confirmAndPop();
        OverlayDialog *question = openQuestion(window_.get());
        QVERIFY(question);
        answer(question, "confirm");
        QTRY_VERIFY(!watched);
        // The page is gone, but the save has no answer yet, so the opener must not be told
        // anything. A false at this point would hide a script that is saved a moment later.
        QVERIFY(!result.isFinished());
        fixture_->api().releaseReplies(kAdd);
        QVERIFY(waitFor(result).ok());
        // The answer of the service decides, not the fact that the user left: true if the script
        // was stored, false if the save failed.
        QCOMPARE(result.result().value(), std::optional<bool>(!fails));
        QTRY_VERIFY(ToastLayer::instance().overlays().isEmpty());
        QTRY_VERIFY(!toasts.isEmpty());
        // The failure is told by toast as well, with the HTTP status 500 in front of the message,
        // since the dialog that could have shown it no longer exists.
        QCOMPARE(toasts.last().first().toString(),
                 fails ? QStringLiteral("500:服务器内部错误") : QStringLiteral("添加成功"));
    }

    // The service cannot be reached: the dialog says so (the HTTP layer shows no toast for
    // it), keeps the text, and saves it with one request once the service is back.
    void unreachableServiceIsShownInTheDialog() {
        Future<std::optional<bool>> result;
        PageEditWord *page = open({}, &result);
        typeText(page->titleField(), QStringLiteral("断网"));
        page->editor()->textArea()->setFocus();
        typeText(page->editor()->textArea(), QStringLiteral("别丢了"));
        auto *saveError = page->findChild<QLabel *>(QStringLiteral("saveError"));
        QVERIFY(saveError);
        QVERIFY(!saveError->isVisible());
        // Cut off just before the save, so the dialog has opened normally and already holds text
        // that could be lost.
        fixture_->cutOffService();
        pressSave(page);
        QTRY_VERIFY_WITH_TIMEOUT(saveError->isVisible(), 10000);
        QVERIFY2(saveError->text().contains(QStringLiteral("网络连接失败")),
                 qPrintable(saveError->text()));
        window_->grab().save(buildPath(QStringLiteral("edit_word_unreachable.png")));
        QVERIFY(!result.isFinished());
        // The busy box must close after a failed connection too, or it would stay over the dialog.
        QTRY_VERIFY(ToastLayer::instance().overlays().isEmpty());
        QCOMPARE(page->vm()->plainWord(), QStringLiteral("别丢了"));
        QVERIFY(page->saveButton()->isEnabled());

        fixture_->restoreService();
        pressSave(page);
        // The second press comes while the first save is under way and must not send another
        // request.
        pressSave(page);
        QVERIFY(waitFor(result).ok());
        QCOMPARE(result.result().value(), std::optional<bool>(true));
        QCOMPARE(fixture_->requestCount(kAdd), 1);
        QCOMPARE(fixture_->lastBody(kAdd).value(QStringLiteral("content")).toString(),
                 QStringLiteral("别丢了"));
    }

    // The title keeps 20 UTF-16 units of whole characters, and the field shows just that.
    void titleIsCutOnWholeCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted"); // one event for the whole text
        QTest::addColumn<QString>("kept");
        const QString nineteen = QStringLiteral("一二三四五六七八九十一二三四五六七八九");
        const QString eighteen = nineteen.left(18);
        // 19 units and an emoji of 2 make 21, one over the limit. The whole emoji goes and 19
        // units remain, not 20 with half an emoji at the end.
        QTest::newRow("emoji-across-the-limit")
            << nineteen + QStringLiteral("😀") << false << nineteen;
        // The character after the dropped emoji would fit into the one free unit, but the title is
        // cut at the emoji and nothing behind it moves up.
        QTest::newRow("emoji-across-the-limit-pasted")
            << nineteen + QStringLiteral("😀尾") << true << nineteen;
        // 18 units and the emoji's 2 make exactly 20, so the emoji stays and the two characters
        // after it are dropped.
        QTest::newRow("emoji-ending-at-the-limit")
            << eighteen + QStringLiteral("😀尾巴") << false << eighteen + QStringLiteral("😀");
        // Without emoji the cut falls after 20 characters: the 19 and the first of those that
        // follow.
        QTest::newRow("plain-text")
            << nineteen + QStringLiteral("十多出来") << true << nineteen + QStringLiteral("十");
    }
    void titleIsCutOnWholeCharacters() {
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, kept);
        Future<std::optional<bool>> result;
        PageEditWord *page = open({}, &result);
        // A single key event with the whole text makes the field take it in one change, so the cut
        // has to work on a long text as well as on one character too many.
        if (pasted)
            QTest::sendKeyEvent(QTest::KeyAction::Click, page->titleField(), Qt::Key_unknown, typed,
                                Qt::NoModifier);
        else
            typeText(page->titleField(), typed);
        QCOMPARE(page->titleField()->text(), kept);
        QCOMPARE(page->vm()->currentTitle(), std::optional<QString>(kept));
        page->saveButton()->click();
        QVERIFY(waitFor(result).ok());
        // The row that keeps its emoji is saved without a question and sends the emoji as it is:
        // the warning tested below concerns the script's text.
        const QString sent = fixture_->lastBody(kAdd).value(QStringLiteral("title")).toString();
        QCOMPARE(sent, kept);
        QVERIFY(isWellFormed(sent));
    }

    // Emoji and other characters the service cannot keep leave the text only after the user
    // was told, once per save; "取消" sends nothing and keeps them in the editor.
    void removedCharactersAreToldFirst() {
        Future<std::optional<bool>> result;
        PageEditWord *page = open({}, &result);
        typeText(page->titleField(), QStringLiteral("表情"));
        page->editor()->textArea()->setFocus();
        typeText(page->editor()->textArea(), QStringLiteral("开场😀白🎉"));
        page->saveButton()->click();
        OverlayDialog *question = openQuestion(window_.get());
        QVERIFY(question);
        window_->grab().save(buildPath(QStringLiteral("edit_word_removed_characters.png")));
        // Each emoji takes two UTF-16 units, but the user must be told of 2 characters, not 4.
        // Which label says so does not matter, so every label in the question is searched.
        bool namesTheCount = false;
        for (QLabel *label : question->findChildren<QLabel *>())
            namesTheCount |= label->text().contains(QStringLiteral("2 个"));
        QVERIFY(namesTheCount);
        answer(question, "cancel");
        QTRY_VERIFY(!question->isOpen());
        // Lets pending events run first, so that a request sent in spite of the cancel has a
        // chance to show up in the count.
        drainEvents();
        QCOMPARE(fixture_->requestCount(kAdd), 0);
        QCOMPARE(page->vm()->plainWord(), QStringLiteral("开场😀白🎉"));

        // Cancelling once does not count as an answer for later saves: the same question has to
        // come again before anything is sent.
        page->saveButton()->click();
        question = openQuestion(window_.get());
        QVERIFY(question);
        answer(question, "confirm");
        QVERIFY(waitFor(result).ok());
        QCOMPARE(result.result().value(), std::optional<bool>(true));
        QCOMPARE(fixture_->requestCount(kAdd), 1);
        // Just the two emoji are taken out, and the characters around them close up.
        QCOMPARE(fixture_->lastBody(kAdd).value(QStringLiteral("content")).toString(),
                 QStringLiteral("开场白"));
    }

    void backAsksFirst() {
        Future<std::optional<bool>> result;
        PageEditWord *page = open({}, &result);
        page->editor()->textArea()->setFocus();
        typeText(page->editor()->textArea(), QStringLiteral("草稿"));
        QTest::keyClick(page->editor()->textArea(), Qt::Key_Escape);
        QPushButton *cancel = nullptr;
        // The assignment is part of the condition, so each retry of the macro searches again until
        // the button exists. The extra parentheses mark it as an assignment and not a mistyped
        // comparison.
        QTRY_VERIFY((cancel = window_->findChild<QPushButton *>(QStringLiteral("cancel"))));
        cancel->click();
        drainEvents();
        QVERIFY(!result.isFinished());
        QCOMPARE(page->vm()->plainWord(), QStringLiteral("草稿"));
        // The first question has to be gone before Escape is pressed again, or the search below
        // could find a button of the old one.
        QTRY_VERIFY(!window_->findChild<QPushButton *>(QStringLiteral("cancel")));
        QTest::keyClick(page->editor()->textArea(), Qt::Key_Escape);
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = window_->findChild<QPushButton *>(QStringLiteral("confirm"))));
        confirm->click();
        QVERIFY(waitFor(result).ok());
        // Leaving gives the opener a definite false and not an empty value, so it can tell that
        // nothing was saved.
        QCOMPARE(result.result().value(), std::optional<bool>(false));
    }
};

QTEST_MAIN(TestEditWord)
#include "tst_edit_word.moc"
