#include "../api/standin_fixture.h"
#include "board_rig.h"

#include "core/utils/shell_shortcut_prefs.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "provider/set_provider.h"

#include "services/prompter_text_algorithm.h"
#include <QJsonDocument>

#include <QSignalSpy>
#include <QTest>

namespace {

// Gives -1 for a null column as well as for a missing row, where the key is undefined, so a stored
// 0 stays distinct from nothing stored.
qint64 storedPosition(StandinFixture &standin, qint64 id) {
    const QJsonObject row = standin.api().db().selectOne(
        QStringLiteral("SELECT last_position FROM dialogues WHERE id = ?"), {id});
    const QJsonValue value = row.value(QStringLiteral("last_position"));
    return value.isNull() || value.isUndefined() ? -1 : value.toInteger();
}

// Finds the first request for the path at or after from. The result is -1 when there is none, so
// check it before using it as an index.
int pathIndex(const QList<StandinRequestRecord> &requests, const QString &path, int from = 0) {
    for (int i = from; i < requests.size(); ++i)
        if (requests[i].path == path)
            return i;
    return -1;
}

} // namespace

// Loading scripts from the service, switching, the function keys and the read position kept
// on the server, against the stand-in service.
class TestBoardLoading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before each data row too, so rows altered or replies injected by one case
    // do not reach the next. The shortcut switches are reached through static calls and two tests
    // turn one off, hence the reload once the new service is up.
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
        ShellShortcutPrefs::reload();
    }
    // Runs after the test function has returned, so the local rig is already destroyed when its
    // service goes.
    void cleanup() { standin_.reset(); }

    void scriptLoadsIntoPlainTextAndStyledSegments() {
        BoardRig rig(board());
        QVERIFY(waitFor(rig.vm().getTextDetail(3, {std::nullopt, true, std::nullopt})).ok());
        QCOMPARE(rig.vm().id(), 3);
        QVERIFY(rig.vm().wordItem());
        QVERIFY(rig.vm().content().startsWith(QStringLiteral("直播开场白 3\n大家好")));
        // The script's markup must be gone from the plain text; styling is kept apart, with one
        // styled run for each segment.
        QVERIFY(!rig.vm().content().contains(u'<'));
        QCOMPARE(rig.vm().styledRuns().size(), rig.vm().segments().size());
        QVERIFY(rig.vm().hasStyledChunk(0));
        QCOMPARE(rig.vm().playerState(), PlayerState::pause); // a constant-speed board is reset
    }

    void failedLoadKeepsTheOldScript() {
        BoardRig rig(board());
        QVERIFY(waitFor(rig.vm().getTextDetail(3)).ok());
        const QString before = rig.vm().content();
        // The future succeeds even though the script is not loaded, so success of the call says
        // nothing here. The unchanged id and content are what show the failure.
        QVERIFY(waitFor(rig.vm().getTextDetail(9999)).ok());
        QCOMPARE(rig.vm().id(), 3);
        QCOMPARE(rig.vm().content(), before);
    }

    void overlappingLoadsTheAnswerThatArrivesLastWins() {
        BoardRig rig(board());
        // Every answer is applied as it arrives; none waits for another or is dropped.
        QList<qint64> applied;
        // The signal may fire more than once for one script, so an id is noted only when it
        // differs from the last one. Signals that come before any script is present are skipped.
        QObject::connect(&rig.vm(), &BoardViewModel::changed, &rig.vm(), [&applied, &rig] {
            if (rig.vm().wordItem() && (applied.isEmpty() || applied.last() != rig.vm().id()))
                applied << rig.vm().id();
        });
        QList<Future<Unit>> loads;
        // All four loads are started before any is awaited; waiting inside this loop would remove
        // the overlap.
        for (qint64 id : {2, 5, 7, 4})
            loads << rig.vm().getTextDetail(id);
        for (const Future<Unit> &load : loads)
            QVERIFY(waitFor(load).ok());
        drainEvents();
        QCOMPARE(applied.size(), 4);
        // Arrival order is not fixed, so the ids are compared as a set. Together with the count of
        // 4 this means each script was applied exactly once.
        QCOMPARE((QSet<qint64>(applied.begin(), applied.end())), (QSet<qint64>{2, 5, 7, 4}));
        QCOMPARE(rig.vm().id(), applied.last());
        QVERIFY(rig.vm().content().contains(QStringLiteral("直播开场白 %1").arg(applied.last())));
    }

    void switchingSavesTheOldPositionUnderTheOldIdFirst() {
        BoardRig rig(board(PrompterType::ai));
        rig.vm().setAIMode();
        QVERIFY(waitFor(rig.vm().getTextDetail(1, {std::nullopt, true, std::nullopt})).ok());
        // The position ends at twice the second argument here: 20 gives 40, and in the closing
        // test 33 gives 66.
        rig.vm().forwardOrBack(1, 20, 10);
        QCOMPARE(rig.vm().currentIndex(), 40);
        // Drops the requests of the first load, so the order checked below belongs to the switch.
        standin_->api().clearRequests();
        QVERIFY(waitFor(rig.vm().switchPrompter(SwitchWordType::next)).ok());
        QCOMPARE(rig.vm().id(), 2);
        QCOMPARE(storedPosition(*standin_, 1), 40);
        const QList<StandinRequestRecord> requests = standin_->api().requests();
        // Indexes in the log stand for order of arrival. The save must be found first, because the
        // body is then read at that index.
        const int save = pathIndex(requests, "/api/dialogue/updatePosition");
        QVERIFY(save >= 0);
        QCOMPARE(standin_->requestsTo("/api/dialogue/updatePosition").size(), 1);
        QVERIFY(requests[save].body.contains("\"id\":1"));
        // A findOne that was not sent gives -1, which cannot exceed save, so this line catches a
        // missing request as well as a wrong order.
        QVERIFY(pathIndex(requests, "/api/dialogue/findOne") > save);
        QCOMPARE(rig.vm().currentIndex(), 0); // no position remembered for script 2
    }

    // Two columns use -1 as a marker: in stored it means the row is left untouched, and in
    // expected it means the end of the text, whose length is known only after the load.
    void rememberedPositionIsRestoredOnlyWithMemoryOn_data() {
        QTest::addColumn<bool>("memoryOn");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("memory-on") << true << qint64(25) << 25;
        QTest::newRow("memory-off") << false << qint64(25) << 0;
        QTest::newRow("beyond-the-text-is-clamped") << true << qint64(1000000) << -1;
        QTest::newRow("no-position-stored") << true << qint64(-1) << 0;
    }
    void rememberedPositionIsRestoredOnlyWithMemoryOn() {
        QFETCH(bool, memoryOn);
        QFETCH(qint64, stored);
        QFETCH(int, expected);
        if (stored >= 0)
            standin_->api().db().exec("UPDATE dialogues SET last_position = ? WHERE id = 6",
                                      {stored});
        // The switch is saved before the load, since the load decides whether to restore the
        // position.
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("isMemoryHasRead", memoryOn)).ok());
        BoardRig rig(board(PrompterType::ai));
        rig.vm().setAIMode();
        // Watching starts before the load so that a toast raised during it is counted.
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QVERIFY(waitFor(rig.vm().getTextDetail(6, {std::nullopt, true, std::nullopt})).ok());
        const int length = int(rig.vm().content().size());
        QCOMPARE(rig.vm().currentIndex(), expected < 0 ? length : expected);
        // The matcher must stand where the board stands, or speech would be followed from a
        // different place than the one shown.
        QCOMPARE(rig.vm().algorithm()->position(), rig.vm().currentIndex());
        // The clock moves by hand, so delayed work runs only when time is advanced. Two steps,
        // each followed by a settle, let the toast and the scrolling finish before they are
        // checked.
        rig.advance(20);
        rig.settle();
        rig.advance(200);
        rig.settle();
        // The toast is expected exactly when the position moved: for 25 and for the clamped
        // 1000000, but not for the two rows that stay at 0.
        const bool restored = rig.vm().currentIndex() > 0;
        bool toasted = false;
        for (const QList<QVariant> &toast : toasts)
            toasted |= toast.at(0).toString() == QStringLiteral("已跳转至上次已读到的位置");
        QCOMPARE(toasted, restored);
        // A position equal to the length lies behind the last character, so there is no character
        // to compare with the guide line.
        if (restored && rig.vm().currentIndex() < length)
            QVERIFY(std::abs(rig.placeY(rig.vm().currentIndex()) - rig.guideY()) < 1.0);
    }

    void functionKeysLoadByNumberWhileTheirSwitchIsOn() {
        BoardRig rig(board());
        ShellShortcutPrefs::ensureLoaded();
        rig.vm().handleOnKeyEvent(Qt::Key_F3);
        QTRY_COMPARE(rig.vm().id(), 3);
        // Turns off the switch of F5 alone; F12 keeps its own and serves as the control below.
        QVERIFY(waitFor(ShellShortcutPrefs::setEnabled(ShellShortcutId::lineFn(5), false)).ok());
        standin_->api().clearRequests();
        rig.vm().handleOnKeyEvent(Qt::Key_F5);
        rig.vm().handleOnKeyEvent(Qt::Key_F12);
        // F5 is pressed before F12, so once a request is there, a count of one with num=12 shows
        // that F5 sent nothing. Waiting for F12 avoids having to wait for something not to happen.
        QTRY_VERIFY(!standin_->requestsTo("/api/dialogue/findByNum").isEmpty());
        const QList<StandinRequestRecord> asked = standin_->requestsTo("/api/dialogue/findByNum");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].query, QStringLiteral("num=12"));
        QTRY_COMPARE(rig.vm().id(), 12);
    }

    void arrowKeysSwitchScripts() {
        BoardRig rig(board());
        ShellShortcutPrefs::ensureLoaded();
        QVERIFY(waitFor(rig.vm().getTextDetail(4)).ok());
        rig.vm().handleOnKeyEvent(Qt::Key_Right);
        QTRY_COMPARE(rig.vm().id(), 5);
        rig.vm().handleOnKeyEvent(Qt::Key_Left);
        QTRY_COMPARE(rig.vm().id(), 4);
        QVERIFY(waitFor(ShellShortcutPrefs::setEnabled("board_next", false)).ok());
        standin_->api().clearRequests();
        rig.vm().handleOnKeyEvent(Qt::Key_Right);
        // A request would go out asynchronously, so pending events are run before its absence is
        // checked.
        drainEvents();
        QVERIFY(standin_->requestsTo("/api/dialogue/findOne").isEmpty());
    }

    void officialTemplateLoadsAndRefusesToSwitch() {
        BoardRigOptions options = board();
        options.flags.isOfficial = true;
        options.id = 4;
        BoardRig rig(options);
        QVERIFY(waitFor(rig.vm()._getOfficialTextDetail(4)).ok());
        QCOMPARE(rig.vm().id(), 4);
        QCOMPARE(rig.vm().wordItem()->lastPosition, 0);
        QVERIFY(!rig.vm().content().isEmpty());
        standin_->api().clearRequests();
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        // The refused switch still completes successfully; the refusal shows in the toast and in
        // the empty request log.
        QVERIFY(waitFor(rig.vm().switchPrompter(SwitchWordType::next)).ok());
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("官方话术不支持切换"));
        QVERIFY(standin_->api().requests().isEmpty());
    }

    void pushedTextHasNoPositionMemory() {
        BoardRig rig(board(PrompterType::ai));
        rig.vm().setAIMode();
        QVERIFY(waitFor(rig.vm().getTextDetail(3, {std::nullopt, false, 2})).ok());
        QCOMPARE(rig.vm().id(), 0);
        // Moves the position within the pushed text, so that loading script 4 would have something
        // to save if pushed texts were remembered.
        rig.vm().forwardOrBack(1, 10, 10);
        standin_->api().clearRequests();
        QVERIFY(waitFor(rig.vm().getTextDetail(4)).ok());
        QVERIFY(waitFor(rig.vm()._savePosition()).ok());
        QCOMPARE(standin_->requestsTo("/api/dialogue/updatePosition").size(), 1); // only for 4
        waitFor(rig.vm().closeModelView());
    }

    void closingSavesThePositionOfASpokenScript() {
        BoardRig rig(board(PrompterType::ai));
        rig.vm().setAIMode();
        QVERIFY(waitFor(rig.vm().getTextDetail(8, {std::nullopt, true, std::nullopt})).ok());
        rig.vm().forwardOrBack(1, 33, 10);
        // The returned future is not awaited here; the poll below waits until the service has
        // stored 66.
        rig.vm().closeModelView();
        QTRY_COMPARE(storedPosition(*standin_, 8), 66);
    }

    // variant picks the start method: 0 for the board, 1 for the interaction board, 2 for the
    // console. The mode alone does not settle the reported function, as ai_remote appears with two
    // variants and two names.
    void startReportsTheUseAndLoadsTheScript_data() {
        QTest::addColumn<PrompterType>("mode");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("function");
        QTest::newRow("board") << PrompterType::board << 0 << "boardConstantSpeedPrompter";
        QTest::newRow("overlay-scrolls-at-constant-speed")
            << PrompterType::overlay << 0 << "boardConstantSpeedPrompter";
        QTest::newRow("video-scrolls-at-constant-speed")
            << PrompterType::video << 0 << "boardConstantSpeedPrompter";
        QTest::newRow("phone-follows-speech")
            << PrompterType::ai_remote << 0 << "boardRemoteMicAIPrompter";
        QTest::newRow("interaction-board")
            << PrompterType::yuleBoard << 1 << "gameConstantSpeedBoard";
        QTest::newRow("interaction-board-phone")
            << PrompterType::ai_remote << 1 << "gameAIBoardRemoteMic";
        QTest::newRow("console") << PrompterType::yueleRemote << 2 << "gameAIBoardRemote";
    }
    void startReportsTheUseAndLoadsTheScript() {
        QFETCH(PrompterType, mode);
        QFETCH(int, variant);
        QFETCH(QString, function);
        TavrinSettingProvider stored; // the settings are the shared preference "live_config"
        // Stored before the rig exists, so finding 42 and 90 afterwards shows that starting read
        // the saved settings.
        QVERIFY(waitFor(stored.setConfig({{"speedValue", 42}, {"sublinePositionValue", 90}})).ok());
        BoardRigOptions options = board(mode);
        options.id = 5;
        BoardRig rig(options);
        Future<bool> started = variant == 0   ? rig.vm().initBoardViewModel()
                               : variant == 1 ? rig.vm().initYuleViewModel()
                                              : rig.vm().initYuleRemoteViewModel();
        QVERIFY(waitFor(started).ok());
        // No row calls setAIMode() itself, so the start method has to turn speech following on for
        // ai_remote and leave it off for the others.
        QCOMPARE(rig.vm().isAI(), mode == PrompterType::ai_remote);
        QCOMPARE(rig.vm().speedValue(), 42.0);
        QCOMPARE(rig.vm().dashedTop(), 90.0);
        // The report may reach the service after the start has completed, so it is polled for.
        QTRY_COMPARE(standin_->requestsTo("/api/index/funStat").size(), 1);
        QVERIFY(standin_->requestsTo("/api/index/funStat")[0].body.contains(function.toUtf8()));
        if (variant == 0)
            QTRY_COMPARE(rig.vm().id(), 5);
        else
            QVERIFY(standin_->requestsTo("/api/dialogue/find").isEmpty()); // loads its own script
    }

    // An empty window leaves the key out of the reply altogether. An expected value of -1 means
    // that no matcher is built.
    void matcherWindowComesFromTheServerSettings_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("expected");
        QTest::newRow("server-window") << "8" << 8;
        QTest::newRow("absent-is-twelve") << "" << 12;
        QTest::newRow("not-a-whole-number-builds-no-matcher") << "1.5" << -1;
    }
    void matcherWindowComesFromTheServerSettings() {
        QFETCH(QString, window);
        QFETCH(int, expected);
        QJsonObject config;
        if (!window.isEmpty())
            config.insert("numberOfCharactersToCut", window);
        // The fault hook is used to give a well-formed, successful answer of the test's choosing.
        // It must be in place before assign() asks for the settings.
        StandinFault reply;
        reply.body = QJsonDocument(QJsonObject{{"code", 1},
                                               {"msg", "ok"},
                                               {"time", 1},
                                               {"data", QJsonObject{{"config", config}}}})
                         .toJson(QJsonDocument::Compact);
        standin_->api().injectFault("/api/ajax/setting", reply);
        SetProvider set;
        QVERIFY(waitFor(set.assign()).ok());
        BoardRigOptions options = board(PrompterType::ai_remote);
        // The rig gets a pointer, so set is declared first and outlives the rig.
        options.set = &set;
        BoardRig rig(options);
        rig.vm().setAIMode();
        rig.show(QStringLiteral("今天我们来聊直播的技巧，首先要准备好稿子。"));
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        rig.vm().onSpeechResult(QStringLiteral("今天我们"));
        // There is no matcher in this case, so the test has to return before algorithm() is
        // dereferenced below.
        if (expected < 0) {
            QVERIFY(!rig.vm().algorithm());
            QCOMPARE(toasts.last().at(0).toString(),
                     QStringLiteral("匹配算法初始化失败，请重新尝试"));
            QCOMPARE(rig.vm().currentIndex(), 0);
            return;
        }
        QCOMPARE(rig.vm().algorithm()->window(), expected);
        // The spoken text is the first four characters of the script, so the read position lands
        // at 4.
        QCOMPARE(rig.vm().currentIndex(), 4);
    }

private:
    // Tests that need an id, flags or settings change the returned options before they build the
    // rig.
    BoardRigOptions board(PrompterType mode = PrompterType::board) {
        BoardRigOptions options;
        options.mode = mode;
        options.sharedClock = &clock_.clock();
        return options;
    }

    // Made once with the test object and shared by the rigs of all tests, unlike the service,
    // which init() replaces.
    ManualClockScope clock_;
    std::unique_ptr<StandinFixture> standin_;
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestBoardLoading)
#include "tst_board_loading.moc"
