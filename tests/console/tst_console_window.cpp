// The real program on "/prompter-console" against the stand-in and its relay, with this test
// as the phone: what the phone gets for a push, the arrow keys and the step buttons, and that
// buttons leave the keys with the console.
#include "../app/program_run.h"
#include "phone_client.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Places in the 1200 x 800 window: the first script card's "推送" and the transport pad's
// buttons.
const QPoint kFirstPush(522, 430);
const QPoint kForwardHold(797, 697);
const QPoint kNextButton(820, 745);

void press(const QRect &frame, const QPoint &at, bool down) {
    ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(frame.x() + at.x()),
                         QString::number(frame.y() + at.y())});
    ProgramRun::xdotool(
        {down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QStringLiteral("1")});
}
} // namespace

class TestConsoleWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
            QFAIL("xdotool is missing: run tools/install-deps.sh");
    }

    void theConsoleDrivesThePhone() {
        StandinProcess standin;
        QVERIFY(standin.started());
        QVERIFY(standin.relayPort() != 0);
        const QString token = standin.signIn(QStringLiteral("console-desk"));
        QVERIFY(!token.isEmpty());
        PhoneClient phone(standin.relayPort(), standin.phone());
        QVERIFY(phone.open());
        QTemporaryDir home;
        const QString relay = QStringLiteral("127.0.0.1:%1").arg(standin.relayPort());
        ProgramRun program(home.path(), standin.port(),
                           {token,
                            QStringLiteral("/prompter-console"),
                            {},
                            {{QStringLiteral("NORVA_RELAY_HOST"), relay}}});
        QVERIFY(program.waitForWindows(1));
        const QString window = program.visibleWindows().first();
        const QRect frame = program.geometry(window);
        QCOMPARE(frame.size(), QSize(1200, 800));
        QTRY_VERIFY_WITH_TIMEOUT(phone.tags().contains("init_control"), 20000);

        // Push the first script: the phone is told which one.
        QTest::qWait(1000); // the picker's first page
        program.click(window, kFirstPush);
        QTRY_VERIFY_WITH_TIMEOUT(phone.tags().contains("push"), 10000);
        QCOMPARE(phone.last("push").value("value").toObject().value("id").toInt(), 1);
        program.grab(frame).save(buildPath(QStringLiteral("console_window.png")));

        // The arrows switch and step; Space is the console's and does nothing.
        phone.clear();
        program.key(QStringLiteral("Right"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.tags(), QStringList{"next"}, 10000);
        program.key(QStringLiteral("Left"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.tags(), (QStringList{"next", "pre"}), 10000);
        program.key(QStringLiteral("Down"));
        program.key(QStringLiteral("Down"));
        program.key(QStringLiteral("space"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.count("current_match_index"), 2, 10000);
        QCOMPARE(phone.last("current_match_index").value("value").toInt(), 60);

        // Holding "快进" for a second: one step at once, then one every 280 ms.
        phone.clear();
        press(frame, kForwardHold, true);
        QTest::qWait(1000);
        press(frame, kForwardHold, false);
        QTRY_VERIFY_WITH_TIMEOUT(phone.count("current_match_index") >= 3, 5000);
        const int held = phone.count("current_match_index");
        QVERIFY2(held >= 3 && held <= 5, qPrintable(QString::number(held)));
        QTest::qWait(700);
        QCOMPARE(phone.count("current_match_index"), held); // nothing after the release

        // A button takes no focus: the keys still reach the console after it.
        phone.clear();
        program.click(window, kNextButton);
        QTRY_COMPARE_WITH_TIMEOUT(phone.tags(), QStringList{"next"}, 10000);
        program.key(QStringLiteral("Down"));
        QTRY_COMPARE_WITH_TIMEOUT(phone.tags(), (QStringList{"next", "current_match_index"}),
                                  10000);
    }
};

QTEST_MAIN(TestConsoleWindow)
#include "tst_console_window.moc"
