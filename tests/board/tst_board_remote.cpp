/*
 * Feeds hand-built phone messages straight into the view model's handleRemoteCommand() and checks
 * what they change: play state, read position, shown script, stored settings or toasts. command()
 * wraps a tag and a value in the message form, while longText() and settingText() supply
 * predictable scripts and settings payloads. Tests of refused input first bring the board to a
 * recognisable state, so that an ignored command can be told from one that reset something.
 * Commands that may load or store act later, so the tests poll, drain events or advance the clock
 * before they look.
 */
#include "../api/standin_fixture.h"
#include "board_rig.h"

#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "models/model_command_remote.h"
#include "services/prompter_text_algorithm.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

// The defaults describe a plain command from the phone with an empty value. Tests override the
// sender or localMode only where the board's reaction depends on them.
ModelCommandRemote command(const QString &tag, const QJsonValue &value = QStringLiteral(""),
                           const QString &from = QStringLiteral("phone"),
                           const QString &localMode = {}) {
    RemoteItem item;
    item.tag = tag;
    item.value = value;
    item.from = from;
    item.localMode = localMode;
    ModelCommandRemote message;
    message.type = QStringLiteral("message");
    message.code = 1;
    message.data = item;
    return message;
}

// Repeats a 32-unit sentence and cuts the result to the exact length: 500 needs 16 repeats, 512
// units, of which 500 are kept. The same length gives the same text, so a test can call it again
// to compare. None of the characters is a surrogate pair, so the cut cannot split one.
QString longText(int units) {
    QString text;
    while (text.size() < units)
        text += QStringLiteral("今天我们来聊直播的技巧，首先要准备好稿子，然后练习语速和停顿。\n");
    return text.left(units);
}

// A setting command carries its object as JSON text, not as a nested object.
QString settingText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// The phone's commands on a controlled board: each is checked before it acts.
class TestBoardRemote : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row as well, so every row starts with its own signed-in service and
    // request log.
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
    }
    void cleanup() { standin_.reset(); }

    void commandsOfAControllerAndOnTheConsoleAreIgnored() {
        BoardRig rig(board());
        rig.show(longText(5000));
        rig.vm().handleRemoteCommand(command("play", "", "control"));
        QCOMPARE(rig.vm().playerState(), PlayerState::stop);
        // The console needs both its mode and the isYuleRemote flag; the sender is the ordinary
        // phone, so the refusal comes from the receiving side.
        BoardRigOptions console = board(PrompterType::yueleRemote);
        console.flags.isYuleRemote = true;
        BoardRig controller(console);
        controller.show(longText(5000));
        controller.vm().handleRemoteCommand(command("play"));
        QCOMPARE(controller.vm().playerState(), PlayerState::stop);
        // The board that ignored play from a controller accepts it from the phone, which shows
        // that the sender made the difference.
        rig.vm().handleRemoteCommand(command("play"));
        QCOMPARE(rig.vm().playerState(), PlayerState::playing);
        rig.vm().handleRemoteCommand(command("pause"));
        QCOMPARE(rig.vm().playerState(), PlayerState::pause);
        // The board is paused by now, so the commands alone move the list. fast_backward raises
        // the offset from 0 to 50 and fast_forward takes it back to 0, the opposite of what the
        // tags suggest.
        rig.vm().handleRemoteCommand(command("fast_backward"));
        rig.settle();
        QCOMPARE(rig.list().scrollOffset(), 50.0);
        rig.vm().handleRemoteCommand(command("fast_forward"));
        rig.settle();
        QCOMPARE(rig.list().scrollOffset(), 0.0);
    }

    // The board stands at 40 beforehand, so an expected 40 means ignored, while 0 and 3000 are the
    // two ends of the text after clamping. The value 1e12 does not fit an int and must still end
    // at 3000.
    void matchIndexIsCheckedAndClamped_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << QJsonValue(120) << 120;
        QTest::newRow("negative-is-clamped") << QJsonValue(-5) << 0;
        QTest::newRow("beyond-the-text-is-clamped") << QJsonValue(1e12) << 3000;
        QTest::newRow("fraction-is-ignored") << QJsonValue(12.5) << 40;
        QTest::newRow("text-is-ignored") << QJsonValue("12") << 40;
        QTest::newRow("null-is-ignored") << QJsonValue() << 40;
        QTest::newRow("object-is-ignored") << QJsonValue(QJsonObject{{"i", 1}}) << 40;
    }
    void matchIndexIsCheckedAndClamped() {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        BoardRig rig(board(PrompterType::ai_remote));
        rig.vm().setAIMode();
        rig.show(longText(3000));
        // Starts away from 0, otherwise an ignored value would look the same as one clamped to the
        // start.
        rig.vm().forwardOrBack(1, 20, 10);
        QCOMPARE(rig.vm().currentIndex(), 40);
        rig.vm().handleRemoteCommand(command("current_match_index", value));
        QCOMPARE(rig.vm().currentIndex(), expected);
        // The matcher has to move with the board, so that following goes on from the commanded
        // place.
        QCOMPARE(rig.vm().algorithm()->position(), expected);
        rig.settle();
        // At 3000 the position is behind the last character and has no place to compare with the
        // guide line.
        if (expected < 3000)
            QVERIFY(std::abs(rig.placeY(expected) - rig.guideY()) < 1.0);
    }

    void pushedContentIsShownWithoutARequest() {
        BoardRig rig(board(PrompterType::ai_remote));
        rig.vm().setAIMode();
        standin_->api().clearRequests();
        rig.vm().handleRemoteCommand(
            command("push", QJsonObject{{"content", "<b>手机</b>推来的稿子"}}));
        // Content sent with the command has no script behind it: the id is 0 and the type is 2,
        // and the markup is removed from the text.
        QCOMPARE(rig.vm().id(), 0);
        QCOMPARE(rig.vm().content(), QStringLiteral("手机推来的稿子"));
        QCOMPARE(rig.vm().wordItem()->type, 2);
        QCOMPARE(rig.vm().currentIndex(), 0);
        // A request would be sent asynchronously, so events are run before the log is found empty.
        drainEvents();
        QVERIFY(standin_->api().requests().isEmpty());
    }

    // The expected content tells which source was read, since id 12 exists both as an interaction
    // line and as a script. A folderIndex of -1 means that none was stored.
    void pushNamesTheScriptInEachForm_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("folderIndex");
        QTest::addColumn<QString>("content");
        // A pushed text (type 2) is an interaction line of that id, the others are scripts.
        QTest::newRow("id-only-is-a-pushed-text")
            << QJsonValue(QJsonObject{{"id", 12}}) << qint64(0) << qint64(-1)
            << QStringLiteral("欢迎新人：感谢宝宝们的支持 12");
        // The same id 12 as above, but the folder turns it into a script: the id is kept and
        // folder 3 is remembered.
        QTest::newRow("with-folder-keeps-memory")
            << QJsonValue(QJsonObject{{"id", 12}, {"folderIndex", 3}}) << qint64(12) << qint64(3)
            << QStringLiteral("直播开场白 12");
        QTest::newRow("bare-number")
            << QJsonValue(9) << qint64(9) << qint64(-1) << QStringLiteral("直播开场白 9");
    }
    void pushNamesTheScriptInEachForm() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, id);
        QFETCH(qint64, folderIndex);
        QFETCH(QString, content);
        BoardRig rig(board());
        rig.vm().handleRemoteCommand(command("push", value));
        // Each of these forms needs a load from the service, so the first script to appear is
        // awaited.
        QTRY_VERIFY(rig.vm().wordItem().has_value());
        QCOMPARE(rig.vm().id(), id);
        QVERIFY2(rig.vm().content().contains(content), qPrintable(rig.vm().content().left(80)));
        QCOMPARE(SystemAbility::getLocalStorage<qint64>("folderIndex").value_or(-1), folderIndex);
    }

    // Each row has one thing of the wrong kind. In the folder row the id is valid, yet the whole
    // command must be dropped instead of loading script 2 without a folder.
    void malformedPushIsIgnored_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("text") << QJsonValue("12");
        QTest::newRow("fraction") << QJsonValue(1.5);
        QTest::newRow("id-as-text") << QJsonValue(QJsonObject{{"id", "12"}});
        QTest::newRow("content-as-number") << QJsonValue(QJsonObject{{"content", 5}});
        QTest::newRow("folder-as-text") << QJsonValue(QJsonObject{{"id", 2}, {"folderIndex", "x"}});
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2});
    }
    void malformedPushIsIgnored() {
        QFETCH(QJsonValue, value);
        BoardRig rig(board());
        rig.show(longText(500));
        standin_->api().clearRequests();
        rig.vm().handleRemoteCommand(command("push", value));
        // Gives a wrongly accepted push the time to show itself before content and requests are
        // checked.
        rig.advance(50);
        QCOMPARE(rig.vm().content(), longText(500));
        QVERIFY(standin_->api().requests().isEmpty());
    }

    void settingsAreCheckedAndClampedBeforeTheyAreStored() {
        BoardRig rig(board());
        rig.show(longText(5000));
        // Scrolls away from the top so that a jump back to 0 can be seen.
        rig.list().jumpTo(300);
        QVERIFY(waitFor(rig.settings().config()).ok());
        // The present size is read so that the later command surely changes it, by 10.
        const double fontSize = waitFor(rig.settings().config())->fontSizeValue;
        rig.vm().handleRemoteCommand(
            command("setting", settingText({{"speedValue", 5000}, {"fontColorValueChoice", 3}})));
        // Storing is asynchronous, so the colour is polled for. The speed came in the same command
        // and can then be read directly: 5000 is clamped to 100.
        QTRY_COMPARE(waitFor(rig.settings().config())->fontColorValueChoice, 3);
        QCOMPARE(waitFor(rig.settings().config())->speedValue, 100.0);
        QCOMPARE(rig.list().scrollOffset(), 300.0); // only the colour changed
        rig.vm().handleRemoteCommand(
            command("setting", settingText({{"fontSizeValue", fontSize + 10}})));
        // A new font size changes the layout, and the list goes back to the top, unlike after the
        // colour change.
        QTRY_COMPARE(rig.list().scrollOffset(), 0.0);

        // Four ways to be wrong: text that is not JSON, a number in place of text, a field of the
        // wrong type, and a word that is not a known alignment.
        const QList<QJsonValue> broken{QJsonValue("not json"), QJsonValue(5),
                                       QJsonValue(settingText({{"isMirror", "yes"}})),
                                       QJsonValue(settingText({{"alignType", "diagonal"}}))};
        for (const QJsonValue &value : broken)
            rig.vm().handleRemoteCommand(command("setting", value));
        rig.advance(50);
        const ModelLiveConfig stored = waitFor(rig.settings().config()).value();
        QCOMPARE(stored.isMirror, false);
        QCOMPARE(stored.alignType, QStringLiteral("left"));
        // The colour set earlier is still there, so a refused command has not put the settings
        // back to their defaults.
        QCOMPARE(stored.fontColorValueChoice, 3);
    }

    // An expected 4 is the length of the longer spoken text; 0 means that the board did not listen
    // to the phone.
    void spokenTextFromThePhoneDrivesOnlyARemoteFollowingBoard_data() {
        QTest::addColumn<PrompterType>("mode");
        QTest::addColumn<QString>("localMode");
        QTest::addColumn<int>("expected");
        QTest::newRow("local-microphone-board-ignores-it") << PrompterType::ai << "" << 0;
        QTest::newRow("phone-recogniser") << PrompterType::ai_remote << "localIos" << 4;
        QTest::newRow("other-path") << PrompterType::ai_remote << "" << 4;
    }
    void spokenTextFromThePhoneDrivesOnlyARemoteFollowingBoard() {
        QFETCH(PrompterType, mode);
        QFETCH(QString, localMode);
        QFETCH(int, expected);
        BoardRig rig(board(mode));
        rig.vm().setAIMode();
        rig.show(longText(3000));
        // Recognised text grows: the second message repeats the first and extends it. The position
        // must therefore end at 4, not at 2 + 4 = 6.
        rig.vm().handleRemoteCommand(command("aitext", "今天", "phone", localMode));
        rig.vm().handleRemoteCommand(command("aitext", "今天我们", "phone", localMode));
        QCOMPARE(rig.vm().currentIndex(), expected);
        // localMode decides which of the two flags is set. On the board that ignores the phone
        // both stay false.
        QCOMPARE(rig.vm().remoteTextLocal(), expected > 0 && localMode == "localIos");
        QCOMPARE(rig.vm().remoteTextOther(), expected > 0 && localMode.isEmpty());
        rig.vm().handleRemoteCommand(command("aitext", 42, "phone", localMode)); // not a text
        QCOMPARE(rig.vm().currentIndex(), expected);
    }

    // The two greetings are genuine-looking tags, but this board has no action for them and treats
    // them like a made-up one.
    void unknownTagShowsTheWarningToast_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value");
        QTest::newRow("made-up") << "dance"
                                 << "<b>now</b>"; // shown as it is, not as markup
        QTest::newRow("greeting-of-a-controller") << "init_control"
                                                  << "13800002222";
        QTest::newRow("greeting-of-another-board") << "init_controled"
                                                   << "13800002222";
    }
    void unknownTagShowsTheWarningToast() {
        QFETCH(QString, tag);
        QFETCH(QString, value);
        BoardRig rig(board());
        rig.show(longText(3000));
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        rig.vm().handleRemoteCommand(command(tag, value));
        // Exactly one toast, which has to name both the tag and its value; position and play state
        // stay as they were.
        QCOMPARE(toasts.count(), 1);
        const QString text = toasts.at(0).at(0).toString();
        QVERIFY(text.startsWith(QStringLiteral("⚠️")));
        QVERIFY(text.contains(tag));
        QVERIFY(text.contains(value));
        QCOMPARE(rig.vm().currentIndex(), 0);
        QCOMPARE(rig.vm().playerState(), PlayerState::stop);
    }

    void aFloodOfCommandsKeepsTheBoardWorking() {
        BoardRig rig(board(PrompterType::ai_remote));
        rig.vm().setAIMode();
        rig.show(longText(20000));
        // Taken from the shown content, because that is the text the positions are clamped to.
        const int length = int(rig.vm().content().size());
        // The fixed seed gives the same commands on each run, so a failure can be repeated.
        QRandomGenerator random(3);
        const QStringList tags{"current_match_index",
                               "fast_forward",
                               "fast_backward",
                               "aitext",
                               "play",
                               "pause",
                               "zzz"};
        for (int i = 0; i < 1000; ++i) {
            const QString tag = tags[int(random.bounded(tags.size()))];
            QJsonValue value = QStringLiteral("");
            // Two times out of three this is a number from -100000 to 99999, often outside the
            // text; otherwise it is a text that must be ignored.
            if (tag == QLatin1String("current_match_index"))
                value = random.bounded(3) ? QJsonValue(qint64(random.bounded(-100000, 100000)))
                                          : QJsonValue("x");
            else if (tag == QLatin1String("aitext"))
                value = longText(int(random.bounded(60)));
            const int before = rig.vm().currentIndex();
            rig.vm().handleRemoteCommand(command(tag, value));
            // Commands come faster than frames: 1000 of them share 63 frames, so the position must
            // be right without waiting for the list to be drawn.
            if (i % 16 == 0)
                rig.frame(); // a thousand commands within about a second of frames
            // Where each command must leave the read position (a recognised text goes
            // wherever the matcher finds it, so it is not checked here).
            int expected = before;
            // Tags without a branch here, and an index sent as text, leave the position alone.
            // With 20000 units an index of -70000 gives 0 and 45000 gives 20000. The steps of 30
            // stop at the ends as well: fast_forward from 10 gives 0, fast_backward from 19990
            // gives 20000.
            if (tag == QLatin1String("current_match_index") && value.isDouble())
                expected = std::clamp(value.toInt(), 0, length);
            else if (tag == QLatin1String("fast_forward"))
                expected = std::max(before - 30, 0);
            else if (tag == QLatin1String("fast_backward"))
                expected = std::min(before + 30, length);
            if (tag != QLatin1String("aitext"))
                QCOMPARE(rig.vm().currentIndex(), expected);
        }
        rig.settle();
        // One more command after the flood shows that the board still obeys and that its list
        // really arrives at the commanded place, not just the stored index.
        rig.vm().handleRemoteCommand(command("current_match_index", 500));
        rig.settle();
        QCOMPARE(rig.vm().currentIndex(), 500);
        QVERIFY(std::abs(rig.placeY(500) - rig.guideY()) < 1.0);
    }

private:
    // Hands every rig the same manual clock; without a mode the result is a plain board that does
    // not follow speech.
    BoardRigOptions board(PrompterType mode = PrompterType::board) {
        BoardRigOptions options;
        options.mode = mode;
        options.sharedClock = &clock_.clock();
        return options;
    }

    // Lives as long as the test object, while init() and cleanup() replace the service around each
    // case.
    ManualClockScope clock_;
    std::unique_ptr<StandinFixture> standin_;
};

QTEST_MAIN(TestBoardRemote)
#include "tst_board_remote.moc"
