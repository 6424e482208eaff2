// The interaction board in process with its streamed lines, voice search and chat bot against
// the stand-in (API, event streams, chat bot and dictation over loopback TLS): a system
// category streams its line, a later press replaces a running stream, a question asked by
// voice leads to the chat bot's answer streaming into the lower panel, and a tear-down in the
// middle of a stream and of a flow's wait leaves nothing running.
#include "board_host_window.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "features/entertainment_board/entertainment_board_page.h"
#include "features/entertainment_board/entertainment_category_rail.h"
#include "features/entertainment_board/entertainment_voice_search.h"
#include "features/entertainment_board/entertainment_yule_panel.h"
#include "features/entertainment_board/voice_search_pills.h"
#include "features/entertainment_board/yule_sse_mixin.h"
#include "features/entertainment_board/yule_title_block.h"
#include "features/phrases_page/board/board_view_model.h"
#include "realtime/sse_script_catalogue.h"
#include "realtime_stand.h"
#include "services/record_service.h"
#include "services/service_socket_xun_fei.h"
#include "test_audio_source.h"
#include "test_support.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr qint64 kWelcome = 1; // system category "欢迎新人"
constexpr qint64 kGifts = 2;   // system category "感谢礼物"
constexpr qint64 kOwn = 4;     // own category "我的常用语", three lines
const QString kChat = QStringLiteral("/api/interaction/chat");

QPointer<TestAudioSource> source;

// The program's window with the interaction board in it.
struct Board : BoardHostWindow<EntertainmentBoardPage> {
    Board()
        : BoardHostWindow(boardExtra(), {900, 600}) {}
    static EntertainmentBoardRouteExtra boardExtra() {
        EntertainmentBoardRouteExtra extra;
        extra.contentId = 1;
        extra.mode = PrompterType::board;
        return extra;
    }
    EntertainmentBoardPageState &state() { return page->state(); }
    FolderItem category(qint64 id) {
        for (EntertainmentCategoryRail *rail : {page->leftRail(), page->rightRail()})
            for (EntertainmentCategoryButton *button : rail->buttons())
                if (button->category().id == id)
                    return button->category();
        return {};
    }
    bool railsLoaded() { return !state().leftCategories().isEmpty(); }
    QString panelText() { return page->yulePanel()->text(); }
};

} // namespace

class TestYuleBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        RecordService::instance().setRecorderFactory([] {
            auto *made = new TestAudioSource;
            source = made;
            return made;
        });
    }

    void systemCategoryStreamsItsLine() {
        RealtimeStand stand;
        QVERIFY(stand.startSignedIn());
        Board board;
        QTRY_VERIFY(board.railsLoaded());
        waitFor(board.state()._handleYuleButtonType(board.category(kWelcome)));
        QCOMPARE(
            board.panelText(),
            QStringLiteral("欢迎来到直播间，喜欢主播的点点关注！新来的朋友们，右上角关注不迷路。"
                           "感谢大家的支持，我们下一个福利马上开始！"));
        QCOMPARE(board.state().yuleTitle(), QStringLiteral("欢迎新人"));
        QCOMPARE(board.page->titleBlock()->form(), EntertainmentVoiceSearch::TitleForm::label);
        QVERIFY(ToastLayer::instance().overlays().isEmpty()); // "加载中" is closed
        const auto seen = stand.services->sse().requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().query.queryItemValue(QStringLiteral("categoryId")),
                 QStringLiteral("1"));
    }

    // A press while a line streams: the stream stops, its text goes, the new category's own
    // line shows and stays.
    void laterPressReplacesARunningStream() {
        RealtimeStand stand;
        QVERIFY(stand.startSignedIn());
        stand.services->sse().queueScript(kChat,
                                          *SseScriptCatalogue::byName(QStringLiteral("endless")));
        Board board;
        QTRY_VERIFY(board.railsLoaded());
        board.state()._handleYuleButtonType(board.category(kWelcome));
        QTRY_VERIFY(board.panelText().startsWith(SseScriptCatalogue::endlessPiece(0)));
        QVERIFY(board.state().sse().isRequestRunning());
        waitFor(board.state()._handleYuleButtonType(board.category(kOwn)));
        QCOMPARE(board.panelText(), QStringLiteral("我的常用语：感谢宝宝们的支持 1"));
        QCOMPARE(board.state().yuleTitle(), QStringLiteral("我的常用语"));
        QVERIFY(!board.state().sse().isRequestRunning());
        QVERIFY(board.state().sse().buffer().isEmpty());
        QSignalSpy pieces(&stand.services->sse(), &InteractionSseRoutes::pieceWritten);
        QTRY_VERIFY(!pieces.wait(300)); // the stand-in's writer has stopped: the connection is gone
        QCOMPARE(board.panelText(), QStringLiteral("我的常用语：感谢宝宝们的支持 1"));
    }

    // Asked by voice: the pill, the listening dialog with the spoken text, the title from the
    // final frame; nothing of one's own matches, so the title block offers the chat bot, whose
    // answer streams into the lower panel and is reported back.
    void questionByVoiceGetsTheBotsAnswer() {
        RealtimeStand stand;
        QVERIFY(stand.startSignedIn());
        Board board;
        QTRY_VERIFY(board.railsLoaded());
        stand.services->dictation().setScript(
            {DictationServer::dynamicFrame({1, QStringLiteral("apd"), {}, {"主播", "多大"}, 1}),
             DictationServer::dynamicFrame(
                 {2, QStringLiteral("rpl"), {1, 1}, {"主播今年", "多大了"}, 2})});
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(board.page, &enter);
        VoiceHighlightPill *pill = board.page->voiceSearchPills()->pill(AiSearchType::custom);
        QTRY_VERIFY(pill->isVisible());
        QCOMPARE(pill->text(), QStringLiteral("搜自定义"));
        QTest::mouseClick(pill, Qt::LeftButton);
        EntertainmentVoiceSearch &search = board.state().voiceSearch();
        QTRY_VERIFY(search.isListening());
        QVERIFY(OverlayDialog::isAnyOpen());
        QSignalSpy frames(&ServiceSocketXunFei::instance(), &ServiceSocketXunFei::resultReceived);
        Q_EMIT source->pcm(QByteArray(3200, '\x01'));
        QVERIFY(frames.wait(10000));
        QCOMPARE(board.state().voiceTextHolder().text(), QStringLiteral("主播多大"));
        const QString listening = qEnvironmentVariable("NORVA_YULE_SHOT_LISTENING");
        if (!listening.isEmpty()) {
            QTRY_VERIFY(!ToastLayer::instance().currentText()); // "聆听中..." is closed
            board.window.grab().save(listening);
        }
        Q_EMIT source->pcm(QByteArray(3200, '\x01'));
        QVERIFY(frames.wait(10000));
        QTRY_VERIFY(!OverlayDialog::isAnyOpen());
        const QString spoken = QStringLiteral("主播今年多大了");
        QCOMPARE(board.state().yuleTitle(), spoken);
        QTRY_COMPARE(
            stand.fixture.requestsTo(QStringLiteral("/api/interaction/highEqSearch")).size(), 1);
        YuleTitleBlock *block = board.page->titleBlock();
        QTRY_COMPARE(block->form(), EntertainmentVoiceSearch::TitleForm::aiNext);
        QVERIFY(block->isVisible());
        QCOMPARE(block->chipText(), QStringLiteral("AI 联想 下一个"));
        QCOMPARE(block->toolTip(), QStringLiteral("使用 AI 根据当前主题联想内容"));

        QTest::mouseClick(block, Qt::LeftButton);
        const QString answer = QStringLiteral("关于“") + spoken +
                               QStringLiteral("”，可以先感谢观众的支持，再介绍今天的福利。");
        QTRY_COMPARE(board.panelText(), answer);
        QTRY_COMPARE(
            stand.fixture.requestsTo(QStringLiteral("/api/interaction/reportSearch")).size(), 1);
        QTRY_VERIFY(!RecordService::instance().currentStream());
        const QString shot = qEnvironmentVariable("NORVA_YULE_SHOT");
        if (!shot.isEmpty())
            board.window.grab().save(shot);
    }

    // The tear-down while one line streams, the next flow waits its 50 ms and the listening
    // dialog is open: the waiting flow never asks, the dialog goes, no microphone or dictation
    // connection stays open.
    void tearDownLeavesNothingRunning() {
        RealtimeStand stand;
        QVERIFY(stand.startSignedIn());
        for (int n = 0; n < 2; ++n)
            stand.services->sse().queueScript(kChat,
                                              *SseScriptCatalogue::byName(QStringLiteral("hold")));
        QSignalSpy asked(&stand.services->sse(), &InteractionSseRoutes::requestSeen);
        QPointer<YuleSseMixin> flows;
        {
            Board board;
            QTRY_VERIFY(board.railsLoaded());
            flows = &board.state().sse();
            board.state()._handleYuleButtonType(board.category(kWelcome));
            QTRY_COMPARE(board.panelText(), QStringLiteral("等待中"));
            QCOMPARE(asked.size(), 1);
            // The listening dialog is open too, with the microphone and the dictation.
            board.state().voiceSearch()._handleVoiceSearch();
            QTRY_VERIFY(board.state().voiceSearch().isListening());
            QVERIFY(OverlayDialog::isAnyOpen());
            QVERIFY(RecordService::instance().currentStream());
            // The voice search ended the stream; a line is streaming again when the board goes.
            board.state()._handleYuleButtonType(board.category(kWelcome));
            QTRY_COMPARE(asked.size(), 2);
            QTRY_VERIFY(board.state().sse().isRequestRunning());
            // The next line's flow stops this stream and waits; the board goes meanwhile.
            board.state().sse().handleSSEFlow(board.category(kGifts), {});
            QVERIFY(!flows->isRequestRunning());
        }
        QVERIFY(!flows); // the flows went with the board
        QVERIFY(!asked.wait(300));
        QCOMPARE(asked.size(), 2);
        QVERIFY(!OverlayDialog::isAnyOpen());
        QTRY_VERIFY(!RecordService::instance().currentStream());
        QVERIFY(!ServiceSocketXunFei::instance().isOpen());
    }
};

QTEST_MAIN(TestYuleBoard)
#include "tst_yule_board.moc"
