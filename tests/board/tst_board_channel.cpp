/*
 * Runs a board against a relay on the local machine in both roles: controlled by a phone, and as
 * the console that sends its own actions. What the board sends is recorded by the commands_ spy
 * and read back through tags and commandNamed; what the phone sends goes in through phoneSend.
 * Messages cross a real connection, so results are polled, and a check that nothing happened first
 * gives the clock and the event queue some time.
 */
#include "../api/standin_fixture.h"
#include "board_rig.h"

#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "provider/remote_provider.h"
#include "provider/user_info_provider.h"
#include "realtime/realtime_tls.h"
#include "realtime/remote_relay_server.h"
#include "services/web_socket_manager.h"
#include "standin_seed.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QString script() {
    QString text;
    // Whole lines are added, so the text ends with a line break and may exceed the limit: a line
    // has 22 units, and 137 of them make 3014.
    while (text.size() < 3000)
        text += QStringLiteral("今天我们来聊直播的技巧，首先要准备好稿子。\n");
    return text;
}

} // namespace

// The board and the console over the real remote channel, with the relay stand-in and its
// scripted phone.
class TestBoardChannel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
        relay_ = std::make_unique<RemoteRelayServer>(RealtimeTls::serverConfiguration());
        QVERIFY(relay_->listen(QHostAddress::LocalHost));
        // The port is read after listen has succeeded, and the variable is in place before
        // applySettings runs and before a provider is made.
        qputenv("NORVA_RELAY_HOST", QStringLiteral("127.0.0.1:%1").arg(relay_->port()).toUtf8());
        StandinFixture::applySettings();
        user_ = std::make_unique<UserInfoProvider>();
        QVERIFY(waitFor(user_->assign()).ok());
        QVERIFY(user_->user() && user_->user()->user);
        remote_ = std::make_unique<RemoteProvider>();
        commands_ = std::make_unique<QSignalSpy>(relay_.get(), &RemoteRelayServer::commandReceived);
    }
    void cleanup() {
        // Reverse order of creation: the spy goes before the relay it watches, and the providers
        // go before the servers they talk to.
        commands_.reset();
        remote_.reset();
        user_.reset();
        relay_.reset();
        standin_.reset();
        qunsetenv("NORVA_RELAY_HOST");
    }

    void controlledBoardGreetsObeysThePhoneAndLetsGoOnClose() {
        BoardRig rig(options(PrompterType::board, false, 3));
        QVERIFY(waitFor(rig.vm().initBoardViewModel()).ok());
        QTRY_VERIFY_WITH_TIMEOUT(tags().contains("init_controled"), 10000);
        const QJsonObject greeting = commandNamed("init_controled");
        QCOMPARE(greeting.value("value").toString(), StandinDemo::phone());
        // An absent "to" also reads as an empty string, so this accepts a greeting with no
        // addressee in either form.
        QCOMPARE(greeting.value("to").toString(), QString());
        QTRY_COMPARE(rig.vm().id(), 3);

        relay_->phoneSend(StandinDemo::phone(), {{"tag", "play"}, {"value", ""}});
        QTRY_COMPARE(rig.vm().playerState(), PlayerState::playing);
        relay_->phoneSend(StandinDemo::phone(),
                          {{"tag", "pause"}, {"value", ""}, {"from", "control"}});
        relay_->phoneSend(StandinDemo::phone(), {{"tag", "fast_backward"}, {"value", ""}});
        QTRY_COMPARE(rig.vm().playerState(), PlayerState::pause); // the step pauses around itself
        // settle runs the step's scroll to its end. The board is then expected to play, even
        // though a pause message was sent ahead of the step.
        rig.settle();
        QCOMPARE(rig.vm().playerState(), PlayerState::playing);

        // A tag the board does not know passes the channel and is reported, never acted on.
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        relay_->phoneSend(StandinDemo::phone(), {{"tag", "<b>wipe</b>"}, {"value", ""}});
        QTRY_VERIFY(!toasts.isEmpty());
        QVERIFY(toasts.last().at(0).toString().startsWith(QStringLiteral("⚠️")));
        // The unknown tag has to appear in the message with its angle brackets unchanged.
        QVERIFY(toasts.last().at(0).toString().contains(QStringLiteral("<b>wipe</b>")));
        QCOMPARE(rig.vm().playerState(), PlayerState::playing);

        // The spy must exist before the close, or a quick disconnect would be missed.
        QSignalSpy gone(relay_.get(), &RemoteRelayServer::clientGone);
        rig.vm().closeModelView();
        QTRY_VERIFY_WITH_TIMEOUT(!gone.isEmpty(), 10000);
        QVERIFY(!remote_->connected());
        // Taken after the close, so the comparison below shows the effect of the late reset alone.
        const PlayerState state = rig.vm().playerState();
        relay_->phoneSend(StandinDemo::phone(), {{"tag", "reset"}, {"value", ""}});
        rig.advance(100);
        QCOMPARE(rig.vm().playerState(), state);
    }

    void aPhoneFloodingCommandsLeavesTheBoardWorking() {
        BoardRig rig(options(PrompterType::ai_remote, false, 0));
        QVERIFY(waitFor(rig.vm().initBoardViewModel()).ok());
        QTRY_VERIFY_WITH_TIMEOUT(tags().contains("init_controled"), 10000);
        rig.show(script());
        const QString phone = StandinDemo::phone();
        for (int i = 0; i < 1000; ++i) {
            // Spreads the indexes over -1000 to 3999, so some lie before the text and some past
            // its 3014 units: i = 0 gives -1000, i = 4 gives 31676 % 5000 - 1000 = 676.
            const int index = (i * 7919) % 5000 - 1000;
            // An index command in the flood never asks for 777, so arriving there later points to
            // the closing command.
            QJsonObject data{{"tag", "current_match_index"}, {"value", index == 777 ? 778 : index}};
            if (i % 5 == 1)
                data = {{"tag", "aitext"}, {"value", script().mid(i % 200, 12)}};
            else if (i % 5 == 2)
                data = {{"tag", "current_match_index"}, {"value", "not a number"}};
            else if (i % 5 == 3)
                data = {{"tag", i % 2 ? "fast_forward" : "fast_backward"}, {"value", ""}};
            // By the remainder of i by 5, the flood mixes valid and out-of-range indexes (0 and
            // 4), script pieces (1), values of the wrong type (2) and steps (3), whose direction
            // alternates: 3 goes forward, 8 goes back.
            relay_->phoneSend(phone, data);
            // One frame for 16 messages keeps the commands arriving faster than the display can
            // finish a scroll.
            if (i % 16 == 0)
                rig.frame();
        }
        relay_->phoneSend(phone, {{"tag", "current_match_index"}, {"value", 777}});
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm().currentIndex() == 777, 20000); // the last command
        rig.settle();
        QVERIFY(std::abs(rig.placeY(777) - rig.guideY()) < 1.0);
    }

    void consoleSendsItsActionsToThePhone() {
        BoardRig rig(options(PrompterType::yueleRemote, true, 0));
        QVERIFY(waitFor(rig.vm().initYuleRemoteViewModel()).ok());
        QTRY_VERIFY_WITH_TIMEOUT(tags().contains("init_control"), 10000);
        rig.show(script());
        // Drops the greeting, since the tag lists below are compared in full.
        commands_->clear();
        rig.vm().play();
        rig.vm().pause();
        rig.vm().forwardOrBack(50);
        rig.settle();
        rig.vm().reset();
        // Four calls give five tags: a further pause is expected between the step and the reset.
        QTRY_COMPARE(tags(), (QStringList{"play", "pause", "fast_backward", "pause", "reset"}));
        for (const QJsonObject &sent : sentCommands())
            QCOMPARE(sent.value("to").toString(), StandinDemo::phone());

        commands_->clear();
        // After setAIMode a step is sent as an absolute position, current_match_index, instead of
        // a step tag.
        rig.vm().setAIMode();
        rig.vm().forwardOrBack(50);
        rig.vm().onSpeechResult(QStringLiteral("今天我们"));
        // The flag is stored before the text is fetched, because the push that follows is expected
        // to carry isMemory as true.
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("isMemoryHasRead", true)).ok());
        QVERIFY(waitFor(rig.vm().getTextDetail(3, {qint64(2), false, std::nullopt})).ok());
        QTRY_COMPARE(tags(), (QStringList{"current_match_index", "aitext", "push"}));
        QCOMPARE(commandNamed("current_match_index").value("value").toInt(), 30);
        QCOMPARE(commandNamed("aitext").value("value").toString(), QStringLiteral("今天我们"));
        const QJsonObject push = commandNamed("push");
        // Both arguments of getTextDetail come back here: text 3 and folder 2.
        QCOMPARE(push.value("value").toObject(), (QJsonObject{{"id", 3}, {"folderIndex", 2}}));
        QCOMPARE(push.value("isMemory").toBool(), true);

        // The console obeys nothing that comes back.
        rig.vm().forwardOrBack(50);
        QCOMPARE(rig.vm().currentIndex(), 30);
        // The console stands at 30, so obeying this 0 would be visible.
        relay_->phoneSend(StandinDemo::phone(), {{"tag", "current_match_index"}, {"value", 0}});
        rig.advance(100);
        QCOMPARE(rig.vm().currentIndex(), 30);
    }

private:
    // The rig gets plain pointers to providers owned by the fixture. Each rig is a local of its
    // test and is therefore gone before cleanup releases them.
    BoardRigOptions options(PrompterType mode, bool controller, qint64 id) {
        BoardRigOptions options;
        options.mode = mode;
        options.flags.isYuleRemote = controller;
        options.remote = remote_.get();
        options.user = user_.get();
        options.id = id;
        options.sharedClock = &clock_.clock();
        return options;
    }
    QList<QJsonObject> sentCommands() const {
        QList<QJsonObject> sent;
        // The command itself is the second argument of commandReceived.
        for (const QList<QVariant> &signal : *commands_)
            sent << signal.at(1).toJsonObject();
        return sent;
    }
    QStringList tags() const {
        QStringList names;
        for (const QJsonObject &sent : sentCommands())
            names << sent.value("tag").toString();
        return names;
    }
    // Returns the first match in order of arrival. Without a match the object is empty and its
    // values read as empty strings or zero, so a caller's comparison fails instead of crashing.
    QJsonObject commandNamed(const QString &tag) const {
        for (const QJsonObject &sent : sentCommands())
            if (sent.value("tag").toString() == tag)
                return sent;
        return {};
    }

    // Declared first and so destroyed last, after everything that may hold timers on it.
    ManualClockScope clock_;
    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<RemoteRelayServer> relay_;
    std::unique_ptr<UserInfoProvider> user_;
    std::unique_ptr<RemoteProvider> remote_;
    std::unique_ptr<QSignalSpy> commands_;
};

QTEST_MAIN(TestBoardChannel)
#include "tst_board_channel.moc"
