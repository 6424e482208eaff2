// The real program on "/prompter-console" against the stand-in service and a relay of this test,
// with this test as the phone: what the phone gets for a push, the arrow keys and the step
// buttons; keys that belong to a text field or a dialog; voice following on a private audio
// server and the tiny recogniser model; a relay that goes away and comes back; a phone that is
// not there or answers late.
#include "../speech/speech_test_support.h"
#include "phone_client.h"
#include "program_run.h"
#include "realtime/realtime_tls.h"
#include "realtime/remote_relay_server.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {
// Places in the 1200 x 800 window.
const QPoint kFirstPush(508, 464);   // the first script card's "推送"
const QPoint kSearchField(400, 283); // the picker's search field
const QPoint kPadBody(615, 290);     // the transport panel outside its buttons
const QPoint kAiButton(730, 470);    // the voice-following circle
const QPoint kForwardHold(797, 697);
const QPoint kNextButton(820, 745);
const QPoint kReconnect(1033, 127);
const QPoint kSettings(1122, 127);
const QRect kStatusDot(286, 118, 18, 18); // around the connection dot
constexpr QRgb kDotUp = 0x22C55E;
constexpr QRgb kDotDown = 0xEF4444;

void press(const QRect &frame, const QPoint &at, bool down) {
    ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(frame.x() + at.x()),
                         QString::number(frame.y() + at.y())});
    ProgramRun::xdotool(
        {down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QStringLiteral("1")});
}

// The stand-in, a relay that the test can take away and bring back on the same port, the
// phone's client of it and the program on the console.
class ConsoleProgram {
public:
    QString start(bool withPhone = true, const QList<QPair<QString, QString>> &environment = {}) {
        if (!standin_.started())
            return QStringLiteral("the stand-in did not start");
        const QString token = standin_.signIn(QStringLiteral("console-desk"));
        if (token.isEmpty())
            return QStringLiteral("no sign-in");
        if (!startRelay())
            return QStringLiteral("the relay did not listen");
        if (withPhone && !connectPhone())
            return QStringLiteral("the phone did not reach the relay");
        QList<QPair<QString, QString>> variables = environment;
        variables << qMakePair(QStringLiteral("NORVA_RELAY_HOST"),
                               QStringLiteral("127.0.0.1:%1").arg(relayPort_));
        program_ = std::make_unique<ProgramRun>(
            home_.path(), standin_.port(),
            ProgramRun::Start{token, QStringLiteral("/prompter-console"), {}, variables});
        if (!program_->waitForWindows(1))
            return QStringLiteral("no window");
        window_ = program_->visibleWindows().first();
        frame_ = program_->geometry(window_);
        if (frame_.size() != QSize(1200, 800))
            return QStringLiteral("window of %1 x %2").arg(frame_.width()).arg(frame_.height());
        if (!QTest::qWaitFor([this] { return wire_.contains("init_control"); }, 20000))
            return QStringLiteral("the console never greeted the relay");
        return {};
    }

    bool startRelay() {
        relay_ = std::make_unique<RemoteRelayServer>(RealtimeTls::serverConfiguration());
        if (!relay_->listen(QHostAddress::LocalHost, relayPort_))
            return false;
        relayPort_ = relay_->port();
        QObject::connect(relay_.get(), &RemoteRelayServer::commandReceived, relay_.get(),
                         [this](const QString &, const QJsonObject &command) {
                             wire_ << command.value(QStringLiteral("tag")).toString();
                         });
        return true;
    }
    // Every connection breaks and the port stays closed until startRelay.
    void stopRelay() {
        phone_.reset();
        relay_.reset();
    }
    bool connectPhone() {
        phone_ = std::make_unique<PhoneClient>(relayPort_, standin_.phone());
        return phone_->open();
    }

    // Pushes the first script of the picker once its first page is there.
    bool pushFirstScript() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            program_->click(window_, kFirstPush);
            if (QTest::qWaitFor([this] { return wire_.contains("push"); }, 500))
                return true;
        }
        return false;
    }
    void click(const QPoint &at) const { program_->click(window_, at); }
    void key(const QString &name) const {
        if (keysToWindow_)
            ProgramRun::xdotool({QStringLiteral("key"), QStringLiteral("--window"), window_, name});
        else
            program_->key(name);
    }
    // Gives the program's window the keyboard (there is no window manager to do it).
    void focusWindow() const {
        ProgramRun::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_});
    }
    // Keys sent to the program's window itself, not to whichever window has the focus.
    void sendKeysToWindow(bool on) { keysToWindow_ = on; }
    void type(const QString &text) const { program_->type(text); }
    QImage shot() const { return program_->grab(frame_); }
    bool waitForDot(QRgb colour) const {
        return QTest::qWaitFor([&] { return ScreenPixels::count(shot(), kStatusDot, colour) > 10; },
                               15000);
    }

    StandinProcess &standin() { return standin_; }
    RemoteRelayServer &relay() { return *relay_; }
    PhoneClient &phone() { return *phone_; }
    // The tags of what reached the relay from the desktop, whether a phone listens or not.
    QStringList &wire() { return wire_; }
    QRect frame() const { return frame_; }

private:
    StandinProcess standin_;
    std::unique_ptr<RemoteRelayServer> relay_;
    quint16 relayPort_ = 0;
    std::unique_ptr<PhoneClient> phone_;
    QStringList wire_;
    QTemporaryDir home_;
    std::unique_ptr<ProgramRun> program_;
    QString window_;
    QRect frame_;
    bool keysToWindow_ = false;
};
} // namespace

class TestConsoleWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
            QFAIL("xdotool is missing: run tools/install-deps.sh");
    }

    void theConsoleDrivesThePhone() {
        ConsoleProgram console;
        const QString failed = console.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        PhoneClient &phone = console.phone();

        // Push the first script: the phone is told which one.
        QVERIFY(console.pushFirstScript());
        QTRY_VERIFY_WITH_TIMEOUT(phone.tags().contains("push"), 10000);
        QCOMPARE(phone.last("push").value("value").toObject().value("id").toInt(), 1);
        console.shot().save(buildPath(QStringLiteral("console_window.png")));

        // The arrows switch and step; Space is the console's and does nothing.
        phone.clear();
        console.key(QStringLiteral("Right"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.tags(), QStringList{"next"}, 10000);
        console.key(QStringLiteral("Left"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.tags(), (QStringList{"next", "pre"}), 10000);
        console.key(QStringLiteral("Down"));
        console.key(QStringLiteral("Down"));
        console.key(QStringLiteral("space"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.count("current_match_index"), 2, 10000);
        QCOMPARE(phone.last("current_match_index").value("value").toInt(), 60);

        // Holding "快进" for a second: one step at once, then one every 280 ms.
        phone.clear();
        press(console.frame(), kForwardHold, true);
        QTest::qWait(1000);
        press(console.frame(), kForwardHold, false);
        QTRY_VERIFY_WITH_TIMEOUT(phone.count("current_match_index") >= 3, 5000);
        const int held = phone.count("current_match_index");
        QVERIFY2(held >= 3 && held <= 5, qPrintable(QString::number(held)));
        QTest::qWait(700);
        QCOMPARE(phone.count("current_match_index"), held); // nothing after the release

        // A button takes no focus: the keys still reach the console after it.
        phone.clear();
        console.click(kNextButton);
        QTRY_COMPARE_WITH_TIMEOUT(phone.tags(), QStringList{"next"}, 10000);
        console.key(QStringLiteral("Down"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.tags(), (QStringList{"next", "current_match_index"}),
                                  10000);
    }

    // The arrows in the picker's search field move its cursor, and none reaches the phone while
    // a dialog covers the console; a tap on the transport panel and the dialog's closing give
    // the keys back. Each later step shows the earlier keys were not taken: the place it sends
    // is one step on from the last one the phone saw. Also while the program's window is not
    // the active one and gets its keys all the same.
    void keysOfAFieldOrADialogStayThere_data() {
        QTest::addColumn<bool>("windowActive");
        QTest::newRow("active-window") << true;
        QTest::newRow("another-window-active") << false;
    }
    void keysOfAFieldOrADialogStayThere() {
        QFETCH(bool, windowActive);
        ConsoleProgram console;
        const QString failed = console.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        PhoneClient &phone = console.phone();
        QVERIFY(console.pushFirstScript());
        QTRY_VERIFY_WITH_TIMEOUT(phone.tags().contains("push"), 10000);
        phone.clear();

        // A search first: the list below the field is laid out anew while it keeps the focus.
        console.click(kSearchField);
        console.type(QStringLiteral("1"));
        console.key(QStringLiteral("Return"));
        QWidget other;
        if (!windowActive) {
            other.resize(120, 80);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            console.sendKeysToWindow(true);
        }
        for (const char *key : {"Down", "Up", "Right", "Left", "Down", "Down"})
            console.key(QString::fromLatin1(key));
        if (!windowActive) {
            other.hide();
            console.focusWindow();
            console.sendKeysToWindow(false);
        }
        console.click(kPadBody);
        console.key(QStringLiteral("Down"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.count("current_match_index"), 1, 10000);
        QCOMPARE(phone.tags(), QStringList{"current_match_index"});
        QCOMPARE(phone.last("current_match_index").value("value").toInt(), 30);

        // The scroll settings open over the console.
        console.click(kSettings);
        QVERIFY(QTest::qWaitFor([&] { return ScreenPixels::dimmed(console.shot()); }, 10000));
        for (const char *key : {"Right", "Left", "Down", "Up"})
            console.key(QString::fromLatin1(key));
        console.key(QStringLiteral("Escape"));
        QVERIFY(QTest::qWaitFor([&] { return !ScreenPixels::dimmed(console.shot()); }, 10000));
        console.key(QStringLiteral("Down"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.count("current_match_index"), 2, 10000);
        QCOMPARE(phone.last("current_match_index").value("value").toInt(), 60);
        QVERIFY(!phone.tags().contains("next"));
        QVERIFY(!phone.tags().contains("pre"));
    }

    // On: what the microphone hears goes to the phone. Off: nothing more does. While the
    // channel is down the console refuses to start.
    void voiceFollowingGoesToThePhone() {
        SpeechTest::PulseServer pulse; // its tone source is the program's microphone
        QVERIFY2(pulse.start(), "pulseaudio did not start");
        QTemporaryDir programData;
        QVERIFY(SpeechTest::installTinyModel(programData.path()));
        ConsoleProgram console;
        const QString failed =
            console.start(true, {{QStringLiteral("PROGRAMDATA"), programData.path()}});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        PhoneClient &phone = console.phone();
        QVERIFY(console.pushFirstScript());
        QTRY_VERIFY_WITH_TIMEOUT(phone.tags().contains("push"), 10000);

        const ProgramLog log;
        console.click(kAiButton);
        QTRY_VERIFY_WITH_TIMEOUT(phone.tags().contains("aitext"), 30000);
        QVERIFY(
            log.waitFor(QStringLiteral("toast: AI 跟读已开启：请用「遥控器采集」模式打开提词端")));

        console.click(kAiButton);
        QVERIFY(log.waitFor(QStringLiteral("toast: AI 跟读已关闭")));
        // Once a switch asked for after the stop has arrived, everything sent before it has too.
        console.key(QStringLiteral("Right"));
        QTRY_VERIFY_WITH_TIMEOUT(phone.tags().contains("next"), 10000);
        phone.clear();
        console.key(QStringLiteral("Down"));
        QTRY_VERIFY_WITH_TIMEOUT(phone.tags().contains("current_match_index"), 10000);
        QVERIFY2(!phone.tags().contains("aitext"), qPrintable(phone.tags().join(' ')));

        console.stopRelay();
        QVERIFY(console.waitForDot(kDotDown));
        console.click(kAiButton);
        QVERIFY(log.waitFor(QStringLiteral("toast: 请先等待中控连接成功")));
        QCOMPARE(log.text().count(QStringLiteral("[ASR init] begin")), 1);
    }

    // The relay goes away and comes back: after "重连" the phone has the script and the place
    // the desktop shows.
    void aDroppedRelayIsReconnectedAndThePhoneRestored() {
        ConsoleProgram console;
        const QString failed = console.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(console.pushFirstScript());
        QTRY_VERIFY_WITH_TIMEOUT(console.phone().tags().contains("push"), 10000);
        console.key(QStringLiteral("Down"));
        console.key(QStringLiteral("Down"));
        QTRY_COMPARE_WITH_TIMEOUT(console.phone().count("current_match_index"), 2, 10000);
        QVERIFY(console.waitForDot(kDotUp));

        console.stopRelay();
        QVERIFY(console.waitForDot(kDotDown));
        QVERIFY(console.startRelay());
        QVERIFY(console.connectPhone());
        PhoneClient &phone = console.phone();
        console.click(kReconnect);
        QTRY_VERIFY_WITH_TIMEOUT(phone.tags().contains("current_match_index"), 15000);
        QVERIFY(phone.tags().contains("init_control"));
        QCOMPARE(phone.last("push").value("value").toObject(),
                 (QJsonObject{{"id", 1}, {"folderIndex", 0}}));
        QCOMPARE(phone.last("current_match_index").value("value").toInt(), 60);
        QVERIFY(console.waitForDot(kDotUp));

        // And the console goes on from there.
        phone.clear();
        console.key(QStringLiteral("Up"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.tags(), QStringList{"current_match_index"}, 10000);
        QCOMPARE(phone.last("current_match_index").value("value").toInt(), 30);
    }

    // Nothing the console does waits for the phone: with no phone on the relay the commands
    // still go out. A phone that joins later and answers with stale places, switches and
    // pushes moves nothing on the desktop.
    void aSilentOrLatePhoneHoldsNothingUp() {
        ConsoleProgram console;
        const QString failed = console.start(false);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const ProgramLog log;
        QVERIFY(console.pushFirstScript());
        QVERIFY(log.waitFor(QStringLiteral("toast: 已推送到提词端")));
        console.key(QStringLiteral("Down"));
        console.key(QStringLiteral("Down"));
        console.key(QStringLiteral("Right"));
        QVERIFY(QTest::qWaitFor([&] { return console.wire().contains("next"); }, 10000));
        QCOMPARE(console.wire().count("current_match_index"), 2);

        QVERIFY(console.connectPhone());
        PhoneClient &phone = console.phone();
        phone.send(
            {{"tag", "current_match_index"}, {"value", 0}, {"to", console.standin().phone()}});
        phone.send({{"tag", "pre"}, {"to", console.standin().phone()}});
        phone.send({{"tag", "push"},
                    {"value", QJsonObject{{"id", 2}, {"folderIndex", 0}}},
                    {"to", console.standin().phone()}});
        console.key(QStringLiteral("Down"));
        console.key(QStringLiteral("Down"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.count("current_match_index"), 2, 10000);
        // The switch started again at the top; the stale answers did not move it.
        QCOMPARE(phone.last("current_match_index").value("value").toInt(), 60);
        QCOMPARE(phone.tags(), (QStringList{"current_match_index", "current_match_index"}));
    }
};

QTEST_MAIN(TestConsoleWindow)
#include "tst_console_window.moc"
