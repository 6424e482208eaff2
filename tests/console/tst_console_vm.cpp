#include "console_rig.h"

#include "core/utils/system_ability.h"
#include "features/phrases_page/board/board_view_model.h"
#include "standin_seed.h"
#include "widgets/board/widget_ai_word_render.h"
#include "widgets/board/widget_xu_xian_render.h"

#include <QJsonArray>
#include <QTest>

namespace {
// The request a switch makes for its script; the switch tests delay its reply and count its
// arrivals.
const QString kFindOne = QStringLiteral("/api/dialogue/findOne");
const QString kPushed = QStringLiteral("已推送到提词端");
} // namespace

// The console's state over the real channel: what the phone gets for each action, and what
// the user is told.
class TestConsoleVm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        rig_ = std::make_unique<ConsoleRig>(clock_.clock());
        QVERIFY2(rig_->ready(), qPrintable(rig_->error()));
        QVERIFY(rig_->open());
        // Connecting sends commands of its own, such as "init_control". Tests that compare whole
        // tag lists rely on starting from an empty one.
        rig_->clearCommands();
        rig_->clearToasts();
    }
    void cleanup() { rig_.reset(); }

    void pushReachesThePhoneAndTheConsoleSaysWhatWentOut() {
        QVERIFY(rig_->push(3, 2));
        QCOMPARE(rig_->toasts().last(), kPushed);
        QCOMPARE(SystemAbility::getLocalStorage<qint64>("folderIndex"), std::optional<qint64>(2));
        QTRY_VERIFY(rig_->tags().contains("push"));
        QCOMPARE(rig_->last("push").value("value").toObject(),
                 (QJsonObject{{"id", 3}, {"folderIndex", 2}}));
        QCOMPARE(rig_->last("push").value("to").toString(), StandinDemo::phone());
        QCOMPARE(rig_->vm().lastPushedTitle(), std::optional<QString>("开场话术 3"));
        QTRY_VERIFY(rig_->preview().showsBoard());
        QCOMPARE(rig_->preview().headerTitle(), QStringLiteral("开场话术 3"));
        QCOMPARE(rig_->preview().progressText(), QStringLiteral("进度 0"));
        QVERIFY(rig_->vm().lastCommandAt().has_value());
        // The preview's guide line lies over its text.
        QObject *text = rig_->preview().textView();
        QObject *guideLine = rig_->preview().guideLineView();
        const QObjectList layers = text->parent()->children();
        QVERIFY(layers.indexOf(guideLine) > layers.indexOf(text));

        // A script the desktop cannot load still goes to the phone, and the console says so.
        rig_->clearCommands();
        rig_->clearToasts();
        QVERIFY(rig_->push(99999, 0));
        QTRY_VERIFY(rig_->tags().contains("push"));
        QCOMPARE(rig_->last("push").value("value").toObject(),
                 (QJsonObject{{"id", 99999}, {"folderIndex", 0}}));
        QCOMPARE(rig_->toasts().last(), kPushed);

        // Nor is one pushed while the channel is down.
        rig_->relay().dropAll();
        QTRY_VERIFY(!rig_->remote().connected());
        rig_->clearToasts();
        QVERIFY(rig_->push(4, 0));
        QCOMPARE(rig_->toasts().last(), QStringLiteral("通道未连接，未推送到提词端"));
    }

    // A console started before the user record arrived connects once it is there, with the
    // user's phone, so the phone hears it.
    void startWaitsForTheSignedInPhone() {
        // init() has already opened a console with a user. It is destroyed first because a plain
        // assignment would build the second rig while the first still lives.
        rig_.reset();
        rig_ = std::make_unique<ConsoleRig>(clock_.clock());
        QVERIFY(rig_->open(false));
        rig_->advance(300);
        QVERIFY(!rig_->remote().connected());
        QVERIFY(rig_->relay().clientCount(StandinDemo::phone()) == 0);
        QVERIFY(waitFor(rig_->user().assign()).ok());
        QTRY_VERIFY_WITH_TIMEOUT(rig_->tags().contains("init_control"), 10000);
        QCOMPARE(rig_->relay().clientCount(StandinDemo::phone()), 1);
        QCOMPARE(rig_->last("init_control").value("value").toString(), StandinDemo::phone());
    }

    // Without a script, actions fall into two groups: switching and reset tell the user to push
    // first, while stepping and Space are taken silently. Neither sends a command or sets the time
    // of the last one.
    void actionsNeedAPushedScript() {
        for (int key : {Qt::Key_Left, Qt::Key_Right})
            QVERIFY(rig_->vm().onKey(key));
        rig_->vm().reset();
        // Exactly three toasts: Left, Right and reset().
        QCOMPARE(rig_->toasts(), QStringList(3, QStringLiteral("请先推送话术")));
        rig_->clearToasts();
        for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Space})
            QVERIFY(rig_->vm().onKey(key));
        // False means the console has no use for the key, unlike Space, which it takes without
        // acting on it.
        QVERIFY(!rig_->vm().onKey(Qt::Key_A));
        rig_->advance(200);
        QVERIFY(rig_->toasts().isEmpty());
        QVERIFY(rig_->tags().isEmpty());
        QVERIFY(!rig_->vm().lastCommandAt());
    }

    void stepsAndResetGoToThePhone() {
        QVERIFY(rig_->push(1, 0));
        QTRY_VERIFY(rig_->tags().contains("push"));
        rig_->clearCommands();
        rig_->vm().onKey(Qt::Key_Down);
        rig_->vm().onKey(Qt::Key_Down);
        rig_->vm().onKey(Qt::Key_Up);
        // Each step is 30: down to 30, down to 60, up to 30.
        QCOMPARE(rig_->vm().engine().currentIndex(), 30);
        rig_->vm().reset();
        // The whole list is compared, so a lost, doubled or reordered command fails. Entries 1 and
        // 2 then carry 60 and 30, the place after each step and not the distance moved.
        QTRY_COMPARE(rig_->tags(), (QStringList{"current_match_index", "current_match_index",
                                                "current_match_index", "reset"}));
        QCOMPARE(rig_->commands()[1].value("value").toInt(), 60);
        QCOMPARE(rig_->commands()[2].value("value").toInt(), 30);
        rig_->advance(50);
        QCOMPARE(rig_->preview().progressText(), QStringLiteral("进度 0"));
    }

    // Holding a step button steps at once and then every 280 ms until it is let go.
    void holdStepsRepeatAndStop() {
        QVERIFY(rig_->push(1, 0));
        QTRY_VERIFY(rig_->tags().contains("push"));
        rig_->clearCommands();
        rig_->vm().forwardDown();
        // Within 1000 ms the hold gives one step at once and repeats at 280, 560 and 840 ms, four
        // in all; the next would be due at 1120.
        rig_->advance(1000);
        QVERIFY(rig_->vm().isHolding());
        rig_->vm().forwardUp();
        QVERIFY(!rig_->vm().isHolding());
        // More than three repeat periods pass after the release, so a timer left running would
        // push the count beyond 4.
        rig_->advance(1000);
        QTRY_COMPARE(rig_->count("current_match_index"), 4);

        rig_->vm().rewindDown();
        rig_->vm().rewindDown(); // a second press restarts the repeat, never a second timer
        // Both presses step at once, taking the count from 4 to 6, and the single repeat at 280 ms
        // makes 7. Two timers would make 8.
        rig_->advance(300);
        rig_->vm().stopHolds(); // the window lost the focus
        rig_->advance(1000);
        QTRY_COMPARE(rig_->count("current_match_index"), 7);
        QCOMPARE(rig_->vm().engine().currentIndex(), 0);

        // A hold still running when the console goes stops with it.
        rig_->vm().forwardDown();
        QTRY_COMPARE(rig_->count("current_match_index"), 8);
        rig_->close();
        QCOMPARE(rig_->count("current_match_index"), 8);
    }

    // A slow service and a hammered key: one switch at a time, each answer one "next".
    void switchesRunOneAtATime() {
        QVERIFY(rig_->push(1, 0));
        QTRY_VERIFY(rig_->tags().contains("push"));
        rig_->clearCommands();
        rig_->standin().api().setReplyDelay(kFindOne, 500);
        // Counted relative to this point, since the push may have asked for a script already.
        const int before = int(rig_->standin().requestsTo(kFindOne).size());
        // The first call starts the switch and the other four are dropped, not queued, which the
        // unchanged request count shows again after the answer.
        for (int i = 0; i < 5; ++i)
            rig_->vm().next();
        QVERIFY(rig_->vm().isSwitching());
        // The 500 ms delay starts when the request reaches the service, so its arrival is awaited
        // before the clock moves. The 400 ms below then surely fall short of the answer.
        QTRY_COMPARE(rig_->standin().requestsTo(kFindOne).size(), before + 1);
        rig_->advance(400);
        QVERIFY(rig_->vm().isSwitching());
        rig_->vm().prev(); // still dropped
        QVERIFY(finishSwitch());
        QTRY_COMPARE(rig_->tags(), QStringList{"next"});
        QCOMPARE(rig_->vm().engine().id(), 2);
        QCOMPARE(rig_->standin().requestsTo(kFindOne).size(), before + 1);
        rig_->vm().prev();
        QVERIFY(finishSwitch());
        QTRY_COMPARE(rig_->tags(), (QStringList{"next", "pre"}));
        QCOMPARE(rig_->vm().engine().id(), 1);

        // A switch the service refuses moves neither side.
        rig_->vm().prev();
        // Script 1 has none before it to switch to. The refusal must still end the switching
        // state, or later switches would be dropped for good.
        QVERIFY(finishSwitch());
        rig_->advance(100);
        QCOMPARE(rig_->tags(), (QStringList{"next", "pre"}));
        QCOMPARE(rig_->vm().engine().id(), 1);
    }

    // Arrow-key repeat at 30 per second for 5 s against a slow service: no backlog afterwards,
    // and the phone, replaying what it got, ends on the desktop's script.
    void keyRepeatFloodLeavesNoBacklog() {
        QVERIFY(rig_->push(1, 0));
        QTRY_VERIFY(rig_->tags().contains("push"));
        rig_->clearCommands();
        rig_->standin().api().setReplyDelay(kFindOne, 120);
        for (int i = 0; i < 150; ++i) {
            QVERIFY(rig_->vm().onKey(i < 100 ? Qt::Key_Right : Qt::Key_Left));
            rig_->advance(33);
        }
        QVERIFY(finishSwitch());
        const int requests = int(rig_->standin().requestsTo(kFindOne).size());
        rig_->advance(1000);
        QCOMPARE(rig_->standin().requestsTo(kFindOne).size(), requests);
        // The channel keeps its order: once a later command is on the phone, so is every switch.
        const int marks = rig_->count("current_match_index");
        rig_->vm().fb();
        QTRY_COMPARE(rig_->count("current_match_index"), marks + 1);
        qint64 phoneScript = 1;
        for (const QString &tag : rig_->tags())
            phoneScript += tag == "next" ? 1 : tag == "pre" ? -1 : 0;
        QCOMPARE(phoneScript, rig_->vm().engine().id());
        QVERIFY(rig_->count("next") > 0);
    }

    void settingsChangeRelaysOutWithoutTellingThePhone() {
        QVERIFY(rig_->push(1, 0));
        QTRY_VERIFY(rig_->tags().contains("push"));
        rig_->vm().fb();
        QTRY_COMPARE(rig_->count("current_match_index"), 1);
        rig_->clearCommands();
        QVERIFY(waitFor(rig_->settings().setConfig(
                            {{"fontSizeValue", 40.0}, {"sublinePositionValue", 150}}))
                    .ok());
        QTRY_COMPARE(rig_->vm().engine().fontSizeValue(), 40.0);
        QTRY_COMPARE(rig_->vm().engine().dashedTop(), 150.0);
        rig_->advance(200);
        // The new font size and line position lay the text out again, but the place stays at 30.
        QCOMPARE(rig_->vm().engine().currentIndex(), 30);
        QVERIFY(rig_->tags().isEmpty());
        // Equal values change nothing.
        QVERIFY(!rig_->vm().syncSettings(waitFor(rig_->settings().config()).value()));
    }

    void voiceFollowingNeedsTheChannelAndAFailedStartLeavesItOff() {
        rig_->relay().dropAll();
        QTRY_VERIFY(!rig_->remote().connected());
        // A refused start must still finish its future, since waitFor() depends on it, and leave
        // neither flag set.
        waitFor(rig_->vm().toggleAi());
        QCOMPARE(rig_->toasts().last(), QStringLiteral("请先等待中控连接成功"));
        QVERIFY(!rig_->vm().aiStarting());
        QVERIFY(!rig_->vm().aiShownOn());
    }

    void voiceFollowingStartFailureIsNotShownAsOn() {
        // No recogniser model in the test home: the engine explains, the console stays off.
        const Future<Unit> toggled = rig_->vm().toggleAi();
        QVERIFY(rig_->vm().aiStarting());
        QVERIFY(advanceUntil(rig_->clock(), [&] { return toggled.isFinished(); }));
        QVERIFY(!rig_->vm().aiStarting());
        QVERIFY(!rig_->vm().aiShownOn());
        QVERIFY(!rig_->toasts().contains(
            QStringLiteral("AI 跟读已开启：请用「遥控器采集」模式打开提词端")));
    }

    void leavingReleasesTheConnectionOnce() {
        // Set up before leaving, so that it counts every disconnect from here on.
        QSignalSpy gone(&rig_->relay(), &RemoteRelayServer::clientGone);
        // A route change to the console's own page is not a departure and keeps the connection.
        rig_->vm().onRouteChanged(PrompterConsoleVm::kRoute);
        QVERIFY(!rig_->vm().released());
        rig_->vm().onRouteChanged("/home");
        QVERIFY(rig_->vm().released());
        QVERIFY(rig_->vm().closed());
        QVERIFY(rig_->vm().engine().isClosed());
        QTRY_COMPARE(gone.size(), 1);
        // Further route changes after the release must not release again, and reconnect() is
        // refused with a toast; the spy still at 1 and the closed channel confirm both.
        rig_->vm().onRouteChanged("/phrases");
        rig_->vm().reconnect();
        QCOMPARE(rig_->toasts().last(), QStringLiteral("请重新进入中控台"));
        rig_->advance(500);
        QVERIFY(!rig_->remote().connected());
        QCOMPARE(gone.size(), 1);
    }

    // After the relay drops, a reconnect gives the phone the script and the place again.
    void reconnectRestoresThePhone() {
        QVERIFY(rig_->push(3, 1));
        QTRY_VERIFY(rig_->tags().contains("push"));
        rig_->vm().fb();
        QTRY_COMPARE(rig_->count("current_match_index"), 1);
        rig_->relay().dropAll();
        QTRY_VERIFY(!rig_->remote().connected());
        // Cleared after the drop, so the list below holds just what the reconnect sends.
        rig_->clearCommands();
        rig_->vm().reconnect();
        QCOMPARE(rig_->toasts().last(), QStringLiteral("正在重新连接…"));
        // Waits for the last of the three commands, so the exact list can be compared next:
        // greeting, then script, then the place within it.
        QTRY_VERIFY_WITH_TIMEOUT(rig_->tags().contains("current_match_index"), 10000);
        QCOMPARE(rig_->tags(), (QStringList{"init_control", "push", "current_match_index"}));
        QCOMPARE(rig_->last("push").value("value").toObject(),
                 (QJsonObject{{"id", 3}, {"folderIndex", 1}}));
        QCOMPARE(rig_->last("current_match_index").value("value").toInt(), 30);
    }

    // Replies the console cannot use change nothing on the desktop; a payload over the
    // channel's limit drops the connection, and the automatic reconnect restores the phone.
    void phoneRepliesAreIgnored() {
        QVERIFY(rig_->push(1, 0));
        QTRY_VERIFY(rig_->tags().contains("push"));
        rig_->vm().fb();
        const QString phone = StandinDemo::phone();
        rig_->relay().phoneSend(phone, {{"tag", "current_match_index"}, {"value", 0}});
        rig_->relay().phoneSend(phone, {{"tag", "next"}, {"value", QJsonArray{1, 2}}});
        rig_->relay().phoneSend(phone, {{"tag", "nonsense"}, {"value", 1}});
        rig_->relay().sendRaw(phone, "{not json");
        rig_->advance(300);
        QCOMPARE(rig_->vm().engine().currentIndex(), 30);
        QCOMPARE(rig_->vm().engine().id(), 1);
        QVERIFY(rig_->remote().connected());

        rig_->clearCommands();
        rig_->relay().phoneSend(phone, {{"tag", "aitext"}, {"value", QString(1 << 20, 'x')}});
        QTRY_VERIFY(!rig_->remote().connected());
        QCOMPARE(rig_->vm().engine().currentIndex(), 30);
        // The reconnect waits on the program's clock, its handshake on real time.
        QVERIFY(advanceUntil(rig_->clock(),
                             [this] { return rig_->tags().contains("current_match_index"); },
                             {.stepMs = 100, .realMs = 10, .timeoutMs = 15000}));
        QCOMPARE(rig_->tags(), (QStringList{"init_control", "push", "current_match_index"}));
        QCOMPARE(rig_->last("current_match_index").value("value").toInt(), 30);
    }

private:
    // Lets a held-back switch answer arrive: the delay runs from when the request got there.
    bool finishSwitch() {
        return advanceUntil(rig_->clock(), [this] { return !rig_->vm().isSwitching(); },
                            {.stepMs = 20, .realMs = 5});
    }

    // Declared before rig_, so it is destroyed after the rig that uses its clock.
    ManualClockScope clock_;
    std::unique_ptr<ConsoleRig> rig_;
};

QTEST_MAIN(TestConsoleVm)
#include "tst_console_vm.moc"
