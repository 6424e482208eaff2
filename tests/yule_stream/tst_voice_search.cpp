/*
 * Drives a voice search from the press of a pill to the text on the board, with a fake microphone
 * and in-process services. A press waits out its debounce on a manual clock, then audio chunks
 * sent through the fake recorder each draw the next scripted dictation frame, and the final frame
 * sets the title and starts a generated reply or a search of the user's own lines. Network traffic
 * runs in real time while the program's delays run on the manual clock, so tests wait for the one
 * and step the other. The clock, the recorder factory and the service singletons are shared by the
 * whole run, so each test builds its own stand and lets the microphone go.
 */
#include "core/config/build_settings.h"
#include "core/utils/manual_clock.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/text_controller.h"
#include "core/utils/toast_layer.h"
#include "features/entertainment_board/entertainment_voice_search.h"
#include "features/entertainment_board/voice_listening_dialog.h"
#include "features/entertainment_board/yule_sse_mixin.h"
#include "features/phrases_page/board/board_view_model.h"
#include "provider/tavrin_setting_provider.h"
#include "realtime/realtime_services.h"
#include "realtime/sse_script_catalogue.h"
#include "realtime_stand.h"
#include "services/record_service.h"
#include "services/service_socket_xun_fei.h"
#include "services/sherpa_asr_isolate.h"
#include "test_audio_source.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWidget>

namespace {

const QString kChatByType = QStringLiteral("/api/interaction/chatByType");
const QString kHighEq = QStringLiteral("/api/interaction/highEqSearch");

// The recorder made last. The pointer clears itself when that recorder is deleted, so tests can
// ask about the microphone after the search has dropped it.
QPointer<TestAudioSource> source;
// Counts recorders over the whole run. A test that checks the count sets it to zero first.
int sourcesMade = 0;

using Frame = DictationServer::Frame;

// Builds one dictation frame. Status 2 marks the last frame of an utterance, and "apd" adds the
// words to what came before. With "rpl", `rg` names the first and last frame numbers to replace:
// sn 2 with {1, 1} puts its words in place of frame 1.
QByteArray frame(int sn, const QStringList &words, int status = 1, const QString &pgs = "apd",
                 const QList<qint64> &rg = {}) {
    return DictationServer::dynamicFrame({sn, pgs, rg, words, status});
}

// The stand-in API, event streams, chat bot and dictation service in this process, the
// program's clients pointed at them, and a voice search on a real board engine.
// One manual clock for the whole run: the shared HTTP client's timers outlive a test case.
ManualClock *runClock = nullptr;

// The search holds pointers to the model, the stream mixin and the two text controllers, and its
// callbacks capture this stand, so a stand has to stay where it was built for as long as the
// search lives.
struct VoiceStand : RealtimeStand {
    TavrinSettingProvider settings;
    BoardViewModel vm{&settings, PrompterType::yuleBoard, nullptr, nullptr, nullptr, 7};
    YuleSseMixin sse;
    TextController title;
    TextController text;
    // Stands in for the board's category selection, which the search reads and clears through the
    // two callbacks set in start().
    bool categorySelected = false;
    int categoryClears = 0;
    std::unique_ptr<EntertainmentVoiceSearch> search;
    QSignalSpy toasts{&ToastLayer::instance(), &ToastLayer::toastShown};

    // Must succeed before any other member is used, because `search` is null until then. It
    // returns false when signing in fails and leaves the search unmade.
    bool start() {
        if (!startSignedIn())
            return false;
        // The dictation service takes its time from the same manual clock as the program, so the
        // two sides agree on the time however far a test has stepped it.
        services->dictation().setNow([this] { return clock().now(); });
        VoiceSearchBoard board;
        board.viewModel = &vm;
        board.sse = &sse;
        board.yuleTitle = &title;
        board.yuleText = &text;
        board.hasSelectedCategory = [this] { return categorySelected; };
        board.clearYuleCategoryState = [this] {
            ++categoryClears;
            categorySelected = false;
        };
        search = std::make_unique<EntertainmentVoiceSearch>(board);
        return true;
    }
    // The search goes first, while the model, the controllers and the base's services that it
    // works with still exist.
    ~VoiceStand() { search.reset(); }

    ManualClock &clock() { return *runClock; }
    // Fires the timers that fall due, then runs the events they queued, so a test sees the effects
    // and not just the elapsed time.
    void advance(int ms) {
        clock().advance(ms);
        drainEvents();
    }
    // Presses a pill and waits until the search listens.
    bool listen(AiSearchType type, const QList<QByteArray> &answers) {
        // The answers are set before the press, so they are in place when the search connects. The
        // press acts only after its debounce, which the manual clock has to be stepped over.
        // Connecting is real socket work, hence the wait of up to 20 real seconds.
        services->dictation().setScript(answers);
        search->pressPill(type);
        advance(EntertainmentVoiceSearch::kPillDebounceMs);
        return waitUntil([this] { return search->isListening(); }, 20000);
    }
    // Speaks one chunk of audio: the dictation service answers it with its next frame.
    bool speak() {
        // The recorder may already be gone after a search has ended; then nothing can be spoken
        // and the caller's check fails.
        if (!source)
            return false;
        // The spy is set up before the audio is sent, so the answer cannot slip past it. The wait
        // ends at the next frame the client passes on. An undecodable frame is skipped without
        // that signal, so such a chunk must be sent directly instead.
        QSignalSpy frames(&ServiceSocketXunFei::instance(), &ServiceSocketXunFei::resultReceived);
        Q_EMIT source->pcm(QByteArray(3200, '\x01'));
        return frames.wait(10000);
    }
    QStringList toastTexts() const {
        QStringList out;
        for (const QList<QVariant> &arguments : toasts)
            out << arguments.first().toString();
        return out;
    }
    // Three holders must all have let go: the record service's stream, the model's capture, and
    // the recorder itself, which counts as released when it is either deleted or stopped. Tests
    // poll this, since the release need not be complete when listening ends.
    bool microphoneReleased() const {
        return !RecordService::instance().currentStream() && !vm.hasVoiceSearchCapture() &&
               (!source || !source->running);
    }
};

} // namespace

class TestVoiceSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<ManualClockScope> clock_;

private Q_SLOTS:
    // Runs before any stand is made, as stands read the clock through runClock. The factory is set
    // once for the run and points `source` at each new recorder, so the tests speak through the
    // one the program is using.
    void initTestCase() {
        clock_ = std::make_unique<ManualClockScope>();
        runClock = &clock_->clock();
        RecordService::instance().setRecorderFactory([] {
            auto *made = new TestAudioSource;
            source = made;
            ++sourcesMade;
            return made;
        });
    }
    // The plain pointer is cleared before the clock it points to is destroyed, so it never
    // dangles.
    void cleanupTestCase() {
        runClock = nullptr;
        clock_.reset();
    }

    // Spoken words with a correction become the title and the question of a generated reply,
    // which streams into the text; the microphone and the connection are let go.
    void spokenQuestionGetsAReply_data() {
        QTest::addColumn<AiSearchType>("type");
        QTest::addColumn<QString>("promptType");
        QTest::newRow("danmu") << AiSearchType::danmu << "female_high_eq_prompt";
        QTest::newRow("thanks-gift") << AiSearchType::thanksGift << "female_thank_gift_prompt";
    }
    // The dialog is built on the search before the press, so it can open and close with the
    // listening state. The toast host is a local window and is taken away again at the end, before
    // that window is destroyed.
    void spokenQuestionGetsAReply() {
        QFETCH(AiSearchType, type);
        QFETCH(QString, promptType);
        VoiceStand stand;
        QVERIFY(stand.start());
        QWidget window;
        window.resize(800, 600);
        ToastLayer::instance().setHost(&window);
        VoiceListeningDialog dialog(stand.search.get(), &window);
        // Three chunks give three texts. Frame 1 yields 主播+&=#%, frame 2 replaces frame 1 and
        // leaves 主播好, and frame 3 adds a line break and 几岁 and, having status 2, ends the
        // listening.
        QVERIFY(stand.listen(type, {frame(1, {"主播", "+&=#%"}),
                                    frame(2, {"主播", "好"}, 1, "rpl", {1, 1}),
                                    frame(3, {"\n几岁"}, 2)}));
        QVERIFY(stand.vm.isVoiceSearching());
        QVERIFY(OverlayDialog::isAnyOpen());
        // Only the microphone and the dictation: no recogniser worker was started.
        QVERIFY(!stand.vm.findChild<SherpaAsrIsolate *>());
        QVERIFY(stand.vm.hasVoiceSearchCapture());
        QVERIFY(stand.speak());
        QCOMPARE(stand.search->voiceText(), QStringLiteral("主播+&=#%"));
        QVERIFY(stand.speak());
        QCOMPARE(stand.search->voiceText(), QStringLiteral("主播好"));
        QVERIFY(stand.speak());
        const QString spoken = QStringLiteral("主播好\n几岁");
        QCOMPARE(stand.search->voiceText(), spoken);
        QVERIFY(!stand.search->isListening());
        QVERIFY(!stand.vm.isVoiceSearching());
        QVERIFY(!OverlayDialog::isAnyOpen());
        QCOMPARE(stand.title.text(), spoken);
        QVERIFY(stand.search->_isVoiceSseMode());
        QCOMPARE(stand.search->titleForm(), EntertainmentVoiceSearch::TitleForm::voiceReply);

        // The reply waits for the mixin's switch delay. Manual time does not pass by itself, so
        // the delay is stepped here, and the streamed text is then awaited in real time.
        stand.advance(YuleSseMixin::kSwitchDelayMs);
        QTRY_COMPARE(stand.text.text(), QStringLiteral("谢谢你的提问，我们马上为你解答。"));
        const auto seen = stand.services->sse().requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().path, kChatByType);
        // The query value is decoded in full before comparing, because the line break and the
        // Chinese characters travel percent-encoded.
        QCOMPARE(seen.first().query.queryItemValue(QStringLiteral("content"), QUrl::FullyDecoded),
                 spoken);
        QCOMPARE(seen.first().query.queryItemValue(QStringLiteral("type")), promptType);
        QTRY_VERIFY(stand.microphoneReleased());
        QVERIFY(!ServiceSocketXunFei::instance().isOpen());
        ToastLayer::instance().setHost(nullptr);
    }

    // A single final frame is enough to start the search. Two of the user's own lines come back
    // and the first goes to the text, while the spoken word stays as the title.
    void customSearchShowsTheFirstOwnLine() {
        VoiceStand stand;
        QVERIFY(stand.start());
        QVERIFY(stand.listen(AiSearchType::custom, {frame(1, {"感谢"}, 2)}));
        QVERIFY(stand.speak());
        QTRY_VERIFY(stand.search->customResult().has_value());
        QCOMPARE(stand.text.text(), QStringLiteral("我的常用语：感谢宝宝们的支持 1"));
        QCOMPARE(stand.title.text(), QStringLiteral("感谢"));
        QCOMPARE(stand.search->customResult()->userList->size(), 2);
        QCOMPARE(stand.search->titleForm(), EntertainmentVoiceSearch::TitleForm::label);
        QVERIFY(!stand.toastTexts().contains(QStringLiteral("没有搜到")));
    }

    // Nothing found, or nothing said: "没有搜到" one second later, and an empty text is not sent.
    void nothingFoundIsToldASecondLater_data() {
        // `searches` is the number of requests expected at the service: one for words without a
        // match, none when the final frame holds no words.
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("searches");
        QTest::newRow("no-own-line-matches") << QStringList{"无此内容"} << 1;
        QTest::newRow("nothing-was-said") << QStringList{} << 0;
    }
    // The delay is checked from both sides: 10 ms before its end the toast must be absent, and
    // after the last 10 ms it must appear.
    void nothingFoundIsToldASecondLater() {
        QFETCH(QStringList, words);
        QFETCH(int, searches);
        VoiceStand stand;
        QVERIFY(stand.start());
        QVERIFY(stand.listen(AiSearchType::custom, {frame(1, words, 2)}));
        QVERIFY(stand.speak());
        // The request is awaited before the clock is stepped, because the delay belongs to the
        // outcome of the search. Stepping earlier could use up the time before the delay had
        // begun. With no search expected, this passes at once.
        QTRY_COMPARE(stand.fixture.requestsTo(kHighEq).size(), searches);
        drainEvents();
        stand.advance(EntertainmentVoiceSearch::kNothingFoundDelayMs - 10);
        QVERIFY(!stand.toastTexts().contains(QStringLiteral("没有搜到")));
        stand.advance(10);
        QTRY_VERIFY(stand.toastTexts().contains(QStringLiteral("没有搜到")));
        QCOMPARE(stand.search->titleForm(), EntertainmentVoiceSearch::TitleForm::aiNext);
        QVERIFY(!stand.search->customResult());
    }

    void emptyQuestionGeneratesNothing() {
        VoiceStand stand;
        QVERIFY(stand.start());
        QVERIFY(stand.listen(AiSearchType::danmu, {frame(1, {}, 2)}));
        QVERIFY(stand.speak());
        QVERIFY(!stand.search->isListening());
        // Steps the clock on before looking, so that a request held behind a delay would show up
        // too.
        stand.advance(1000);
        QVERIFY(stand.services->sse().requests().isEmpty());
    }

    // Listening ends on an error frame, on the service closing or dropping the connection, and
    // on the close button; each time the user is told (except for their own close), nothing is
    // searched, and later frames are ignored.
    void listeningEnds_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("toast"); // empty: none is required
        QTest::newRow("error-frame") << "error-frame"
                                     << "语音识别出错，请重试";
        QTest::newRow("service-closes") << "close"
                                        << "xf识别语音done:4000";
        QTest::newRow("connection-drops") << "drop"
                                          << "连接异常，请检查网络";
        QTest::newRow("close-button") << "button"
                                      << "";
    }
    // In every case the first chunk leaves the partial text 半句, so the end comes in the middle of
    // an utterance. A second chunk is spoken only in the error case; the final frame in the script
    // is there to show that it is not taken up.
    void listeningEnds() {
        QFETCH(QString, how);
        QFETCH(QString, toast);
        VoiceStand stand;
        QVERIFY(stand.start());
        QVERIFY(stand.listen(AiSearchType::danmu,
                             {frame(1, {"半句"}),
                              DictationServer::errorFrame(10165, QStringLiteral("invalid handle")),
                              frame(2, {"不该来"}, 2)}));
        QVERIFY(stand.speak());
        if (how == QLatin1String("error-frame")) {
            QVERIFY(stand.speak());
        } else if (how == QLatin1String("close")) {
            stand.services->dictation().closeAll(4000);
        } else if (how == QLatin1String("drop")) {
            stand.services->dictation().dropAll();
        } else {
            stand.search->closeListening();
        }
        // The service's closing and dropping reach the client through the socket, so the end of
        // listening is polled for.
        QTRY_VERIFY(!stand.search->isListening());
        QVERIFY(!stand.vm.isVoiceSearching());
        QTRY_VERIFY(stand.microphoneReleased());
        if (!toast.isEmpty())
            QTRY_VERIFY2(stand.toastTexts().contains(toast),
                         qPrintable(stand.toastTexts().join('|')));
        // A frame that arrives now belongs to no search.
        ModelXunFeiIAT late;
        // Status 2 would complete a search that was still listening, which makes this the frame
        // most likely to show a leftover connection to the signal.
        late.status = 2;
        late.result = XunFei::Result{};
        late.result->ws = QList<XunFei::Ws>{{QList<XunFei::Cw>{{QStringLiteral("迟到"), 0}}, 0}};
        // Sent from the socket singleton itself, since its connection has ended and the service
        // could no longer deliver the frame.
        Q_EMIT ServiceSocketXunFei::instance().resultReceived(late);
        QCOMPARE(stand.search->voiceText(), QStringLiteral("半句"));
        stand.advance(1000);
        QVERIFY(stand.services->sse().requests().isEmpty());
        QVERIFY(stand.fixture.requestsTo(kHighEq).isEmpty());
    }

    // Non-JSON is logged and skipped; listening goes on to the final frame.
    void undecodableFrameIsSkipped() {
        // Two chunks are needed, as the service answers each with one frame. The first is sent
        // without speak(), since text that is not JSON gives no result to wait for; the wait in
        // speak() then ends with the second frame, which is final.
        VoiceStand stand;
        QVERIFY(stand.start());
        stand.services->dictation().setScript({"not json at all", frame(1, {"好"}, 2)});
        stand.search->pressPill(AiSearchType::custom);
        stand.advance(EntertainmentVoiceSearch::kPillDebounceMs);
        QTRY_VERIFY(stand.search->isListening());
        Q_EMIT source->pcm(QByteArray(3200, '\x01'));
        QVERIFY(stand.speak());
        QVERIFY(!stand.search->isListening());
        QCOMPARE(stand.title.text(), QStringLiteral("好"));
    }

    // A category press while a search still opens: its busy box goes, and it never listens.
    void resetWhileOpeningLeavesNothing() {
        VoiceStand stand;
        QVERIFY(stand.start());
        QWidget window;
        window.resize(600, 400);
        ToastLayer::instance().setHost(&window);
        // Watches from before the press, so that listening which began even for a moment would be
        // recorded.
        QSignalSpy listening(stand.search.get(), &EntertainmentVoiceSearch::listeningChanged);
        stand.search->pressPill(AiSearchType::danmu);
        stand.advance(EntertainmentVoiceSearch::kPillDebounceMs);
        QCOMPARE(ToastLayer::instance().overlays().size(), 1); // "聆听中..."
        // The debounce has passed and the busy box is up, but the connection is still opening. The
        // reset has to cancel that opening, or its completion would start the listening later.
        stand.search->_clearVoiceSearchState();
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        // Gives the abandoned opening a full real second to finish. wait() returns false when no
        // signal came, which is the wanted result.
        QVERIFY(!listening.wait(1000));
        QVERIFY(!stand.search->isListening());
        QVERIFY(!stand.vm.isVoiceSearching());
        QTRY_VERIFY(stand.microphoneReleased());
        QVERIFY(!ServiceSocketXunFei::instance().isOpen());
        ToastLayer::instance().setHost(nullptr);
    }

    // A second search stops what the first started: one microphone at a time, and the first
    // search's connection and frames are gone.
    void newSearchStopsThePrevious() {
        VoiceStand stand;
        QVERIFY(stand.start());
        sourcesMade = 0;
        QVERIFY(stand.listen(AiSearchType::danmu, {frame(1, {"第一次"})}));
        QVERIFY(stand.speak());
        // Keeps hold of the first recorder, because `source` moves on to the next one as soon as
        // the second search makes it. It too becomes null if the recorder is deleted.
        QPointer<TestAudioSource> first = source;
        QVERIFY(stand.listen(AiSearchType::custom, {frame(1, {"第二次"}, 2)}));
        QVERIFY(!first || !first->running);
        // The second search starts with an empty text, so 第一次 from the first one cannot end up in
        // its title.
        QCOMPARE(stand.search->voiceText(), QString());
        QCOMPARE(stand.search->searchType(), AiSearchType::custom);
        QVERIFY(stand.speak());
        QCOMPARE(stand.title.text(), QStringLiteral("第二次"));
        QTRY_VERIFY(stand.microphoneReleased());
        QCOMPARE(sourcesMade, 2);
    }

    // The chat bot answers on the title when nothing was spoken; its pieces stream into the
    // text; a category press (the voice-search reset) stops an answer that is still coming.
    void botAnswersOnTheCurrentTopic() {
        // The first half asks with a title set by hand, so the title itself is the message sent to
        // the bot. The second half asks with an empty title, which must send nothing and leave the
        // text as it was.
        VoiceStand stand;
        QVERIFY(stand.start());
        QSignalSpy asked(&stand.services->bot(), &ChatBotServer::chatRequested);
        stand.title.setText(QStringLiteral("欢迎新人"));
        QCOMPARE(stand.search->titleForm(), EntertainmentVoiceSearch::TitleForm::aiNext);
        stand.search->_aiSearchCoze();
        QTRY_COMPARE(stand.text.text(),
                     QStringLiteral("关于“欢迎新人”，可以先感谢观众的支持，再介绍今天的福利。"));
        QCOMPARE(asked.size(), 1);
        // The recorded signal carries the request's JSON body, in which the topic is the content
        // of the first additional message.
        const QJsonObject body = asked.first().first().toJsonObject();
        QCOMPARE(body.value(QStringLiteral("bot_id")).toString(),
                 BuildSettings::instance().voiceSearchBotId);
        QCOMPARE(body.value(QStringLiteral("user_id")).toString(), QStringLiteral("000"));
        QCOMPARE(body.value(QStringLiteral("additional_messages"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("content"))
                     .toString(),
                 QStringLiteral("欢迎新人"));
        // Nothing was spoken: nothing is reported back.
        QTRY_VERIFY(!stand.search->isBotAnswering());
        QVERIFY(
            stand.fixture.requestsTo(QStringLiteral("/api/interaction/reportSearch")).isEmpty());

        stand.title.setText(QString());
        stand.text.setText(QStringLiteral("原文"));
        stand.search->_aiSearchCoze(); // no topic: nothing is asked
        drainEvents();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(stand.text.text(), QStringLiteral("原文"));
    }

    // The same bot answer as in the test before, but with spoken words behind it, and that is what
    // makes the search report back.
    void botAnswerIsReportedAfterAVoiceSearch() {
        VoiceStand stand;
        QVERIFY(stand.start());
        QVERIFY(stand.listen(AiSearchType::custom, {frame(1, {"没有的词"}, 2)}));
        QVERIFY(stand.speak());
        // Lets the search for the spoken words reach the service first, so that the bot is asked
        // after it, as a user would do on finding nothing.
        QTRY_COMPARE(stand.fixture.requestsTo(kHighEq).size(), 1);
        stand.search->_aiSearchCoze();
        QTRY_VERIFY(!stand.search->isBotAnswering());
        QTRY_COMPARE(
            stand.fixture.requestsTo(QStringLiteral("/api/interaction/reportSearch")).size(), 1);
        const auto report =
            stand.fixture.requestsTo(QStringLiteral("/api/interaction/reportSearch")).first();
        // The report pairs the spoken words with the answer. Finding the answer's closing words in
        // it shows that it was sent once the whole text had come.
        QVERIFY(report.body.contains("没有的词"));
        QVERIFY(report.body.contains("再介绍今天的福利。"));
    }

    void botStreamsThatMisbehave_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("held-then-cancelled-by-a-category-press") << "hold"
                                                                 << "第一段";
        QTest::newRow("broken-mid-stream") << "break"
                                           << "第一段";
        QTest::newRow("non-string-content-is-skipped") << "non-string"
                                                       << "第一段第二段";
    }
    // The old text is set first, so the comparison also proves that the answer replaced it. "hold"
    // keeps the stream open until the test cancels it, while the other two kinds come to an end by
    // themselves.
    void botStreamsThatMisbehave() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        VoiceStand stand;
        QVERIFY(stand.start());
        // The kind completes the script's name, "hold" giving "bot-hold". The result is
        // dereferenced unchecked, so each kind in the table needs a script in the catalogue.
        stand.services->bot().queueScript(
            *SseScriptCatalogue::botByName(QStringLiteral("bot-") + kind));
        QSignalSpy events(stand.search->botEvents(), &SSEEventController::added);
        stand.title.setText(QStringLiteral("主题"));
        stand.text.setText(QStringLiteral("旧的"));
        stand.search->_aiSearchCoze();
        if (kind == QLatin1String("hold")) {
            // The held answer shows what came, at the latest when the buffer's time is up.
            QTRY_COMPARE(events.size(), 2);
            // Arrived pieces are gathered in a buffer on the manual clock, so they reach the text
            // only when that clock is stepped by the longest time the buffer holds them.
            stand.advance(StreamTextBuffer::kMaxDelayMs);
            QCOMPARE(stand.text.text(), expected);
            QVERIFY(stand.search->isBotAnswering());
            stand.search->_clearVoiceSearchState();
            QVERIFY(!stand.search->isBotAnswering());
        }
        QTRY_VERIFY(!stand.search->isBotAnswering());
        // Steps past any hand-over still due, so that a late one would change the text and fail
        // the comparison.
        stand.advance(1000);
        QCOMPARE(stand.text.text(), expected);
        // Pieces whose content is not a string are logged and left out, while the stream goes on:
        // the text pieces around them still join up to 第一段第二段.
        if (kind == QLatin1String("non-string"))
            QCOMPARE(stand.fixture.log().count(QStringLiteral("E: content 不是文本")), 3);
    }

    // The tear-down ends listening, the stream of a reply and a bot answer, and leaves no
    // timer of its own running.
    void disposeLeavesNothingRunning() {
        // Sets up everything that can be running at once: a search that listens, a bot answer that
        // does not end, and a second press still inside its debounce. The stand's destructor
        // destroys the search after this, so destruction must also work after dispose().
        VoiceStand stand;
        QVERIFY(stand.start());
        QVERIFY(stand.listen(AiSearchType::danmu, {frame(1, {"半句"})}));
        SseScript held;
        held.pieces = {"event:conversation.chat.created\ndata:{}\n\n"};
        // With the stream held open after its first event, the bot is still answering when the
        // tear-down comes.
        held.ending = SseScript::Ending::Hold;
        stand.services->bot().queueScript(held);
        stand.title.setText(QStringLiteral("主题"));
        stand.search->_aiSearchCoze();
        stand.search->pressPill(AiSearchType::danmu); // a debounced search still pending
        stand.search->dispose();
        QVERIFY(!stand.search->isListening());
        QVERIFY(!stand.vm.isVoiceSearching());
        QVERIFY(!stand.search->isBotAnswering());
        QTRY_VERIFY(stand.microphoneReleased());
        // The press left pending has its timer on this clock. Had dispose() not stopped it, moving
        // the clock on could start a new search and open the microphone again.
        stand.advance(1000);
        QVERIFY(!stand.search->isListening());
        QVERIFY(!ServiceSocketXunFei::instance().isOpen());
    }
};

QTEST_MAIN(TestVoiceSearch)
#include "tst_voice_search.moc"
