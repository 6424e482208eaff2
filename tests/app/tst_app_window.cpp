// The real program against the stand-in, as a user meets it: the window, signing in with the
// demo account through the sign-in dialog, the token kept over a restart, the sign-out dialog
// when the account was signed in on another computer, and the toasts of a failed sign-in step
// above the dialog.
#include "program_run.h"
#include "test_support.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The account area's sign-in button sits at the right end of the frame's top bar, under the
// window buttons.
QPoint signInButton(const QRect &window) {
    return QPoint(window.width() - 64, 66);
}

// Where the phone step's "下一步" button sits on the card; the code step has none there.
const QPoint kNextButton(400, 556);
const QPoint kPhoneField(600, 358);
const QPoint kCaptchaField(500, 453);

bool isAccent(const QColor &color);

// Types the demo account into the sign-in dialog straight after it opened, as a user does:
// the phone field has the focus, Tab leads to the captcha and the code step's field has the
// focus too.
bool signInThroughDialog(const ProgramRun &program, const QRect &frame,
                         const StandinProcess &standin) {
    const auto nextIsAccent = [&] { return isAccent(program.grab(frame).pixelColor(kNextButton)); };
    program.type(standin.phone());
    program.key(QStringLiteral("Tab"));
    program.type(standin.captcha());
    if (!QTest::qWaitFor(nextIsAccent, 10000))
        return false;
    program.key(QStringLiteral("Return")); // sends the SMS code; the code step follows
    // Not merely "not accent": while the code is being sent the button is only disabled.
    const auto codeStepShown = [&] {
        const QColor there = program.grab(frame).pixelColor(kNextButton);
        return there.red() > 245 && there.green() > 245 && there.blue() > 245;
    };
    if (!QTest::qWaitFor(codeStepShown, 10000))
        return false;
    program.type(standin.smsCode());
    program.key(QStringLiteral("Return"));
    return true;
}

// Dialogs are overlays inside the one window: one is open while its backdrop dims the frame's
// light corner (a window not drawn yet is black, not dimmed).
bool dimmed(const ProgramRun &program, const QRect &frame) {
    const int lightness = program.grab(frame).pixelColor(QPoint(8, frame.height() - 8)).lightness();
    return lightness > 40 && lightness < 200;
}

bool waitForDialog(const ProgramRun &program, bool open) {
    const QString window = program.visibleWindows().value(0);
    if (window.isEmpty())
        return false;
    const QRect frame = program.geometry(window);
    return QTest::qWaitFor([&] { return dimmed(program, frame) == open; }, 10000);
}

bool isAccent(const QColor &color) {
    return qAbs(color.red() - 0x24) < 24 && qAbs(color.green() - 0x93) < 24 &&
           qAbs(color.blue() - 0x93) < 24;
}

// How much of a patch in the middle of the window is dark: the toast layer centres its toasts
// (white text on a dark box) there, over a part of the sign-in dialog's card that is white.
double toastShare(const ProgramRun &program, const QRect &frame) {
    const QImage shot = program.grab(frame);
    const QRect strip(frame.width() / 2 - 40, frame.height() / 2 - 12, 80, 24);
    int dark = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            dark += shot.pixelColor(x, y).lightness() < 70;
    return double(dark) / (strip.width() * strip.height());
}

// Opens the sign-in dialog and fills the phone step; true once "下一步" can be pressed.
bool fillPhoneStep(const ProgramRun &program, const QString &window, const QRect &frame,
                   const QString &phone, const QString &captcha) {
    if (!QTest::qWaitFor(
            [&] { return isAccent(program.grab(frame).pixelColor(signInButton(frame))); }, 10000))
        return false;
    program.click(window, signInButton(frame));
    if (!waitForDialog(program, true))
        return false;
    program.click(window, kPhoneField);
    program.type(phone);
    program.click(window, kCaptchaField);
    program.type(captcha);
    return QTest::qWaitFor([&] { return isAccent(program.grab(frame).pixelColor(kNextButton)); },
                           10000);
}

QString tokenIn(const QString &preferences) {
    const QJsonObject values = QJsonDocument::fromJson(preferences.toUtf8())
                                   .object()
                                   .value(QStringLiteral("values"))
                                   .toObject();
    return values.value(QStringLiteral("token"))
        .toObject()
        .value(QStringLiteral("value"))
        .toString();
}

} // namespace

class TestAppWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void signInSurvivesARestart();
    void signedInElsewhereSignsOut();
    void signInFailuresAreToastedAboveTheDialog_data();
    void signInFailuresAreToastedAboveTheDialog();
};

void TestAppWindow::initTestCase() {
    if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
        QFAIL("xdotool is missing: run tools/install-deps.sh");
}

void TestAppWindow::signInSurvivesARestart() {
    StandinProcess standin;
    QVERIFY(standin.started());
    QTemporaryDir home;
    {
        ProgramRun program(home.path(), standin.port());
        QVERIFY(program.waitForWindows(1));
        const QString window = program.visibleWindows().first();
        const QRect frame = program.geometry(window);
        QCOMPARE(frame.size(), QSize(1200, 800));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 1);
        QTRY_VERIFY_WITH_TIMEOUT(isAccent(program.grab(frame).pixelColor(signInButton(frame))),
                                 10000);

        program.click(window, signInButton(frame));
        QVERIFY(waitForDialog(program, true)); // the sign-in dialog over the frame
        QVERIFY(signInThroughDialog(program, frame, standin));
        QTRY_VERIFY_WITH_TIMEOUT(!tokenIn(program.preferences()).isEmpty(), 20000);
        QVERIFY(waitForDialog(program, false));
        QTRY_VERIFY_WITH_TIMEOUT(!isAccent(program.grab(frame).pixelColor(signInButton(frame))),
                                 10000);
    }
    ProgramRun again(home.path(), standin.port());
    QVERIFY(again.waitForWindows(1));
    const QString window = again.visibleWindows().first();
    const QRect frame = again.geometry(window);
    // Signed in from the start: no sign-in button, and the token is the same.
    // The frame is drawn (the sidebar's blank lower part is white).
    QTRY_VERIFY_WITH_TIMEOUT(again.grab(frame).pixelColor(QPoint(130, 600)) == QColor(Qt::white),
                             10000);
    // The account area shows the nickname once the user record has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!isAccent(again.grab(frame).pixelColor(signInButton(frame))), 10000);
    QVERIFY(!tokenIn(again.preferences()).isEmpty());
}

void TestAppWindow::signedInElsewhereSignsOut() {
    StandinProcess standin;
    QVERIFY(standin.started());
    QTemporaryDir home;
    QString token;
    {
        ProgramRun program(home.path(), standin.port());
        QVERIFY(program.waitForWindows(1));
        const QString window = program.visibleWindows().first();
        const QRect frame = program.geometry(window);
        QTRY_VERIFY_WITH_TIMEOUT(isAccent(program.grab(frame).pixelColor(signInButton(frame))),
                                 10000);
        program.click(window, signInButton(frame));
        QVERIFY(waitForDialog(program, true));
        QVERIFY(signInThroughDialog(program, frame, standin));
        QTRY_VERIFY_WITH_TIMEOUT(!(token = tokenIn(program.preferences())).isEmpty(), 20000);
    }
    QVERIFY(!standin.signIn(QStringLiteral("other")).isEmpty());

    // The next start asks the service with the replaced token: the sign-out dialog appears,
    // and confirming it forgets the token.
    ProgramRun program(home.path(), standin.port());
    QVERIFY(program.waitForWindows(1));
    QVERIFY(waitForDialog(program, true));
    QCOMPARE(tokenIn(program.preferences()), token);
    program.key(QStringLiteral("Return"));
    QVERIFY(waitForDialog(program, false));
    QTRY_VERIFY_WITH_TIMEOUT(tokenIn(program.preferences()).isEmpty(), 10000);
    const QString window = program.visibleWindows().first();
    const QRect frame = program.geometry(window);
    QTRY_VERIFY_WITH_TIMEOUT(isAccent(program.grab(frame).pixelColor(signInButton(frame))), 10000);
}

void TestAppWindow::signInFailuresAreToastedAboveTheDialog_data() {
    QTest::addColumn<bool>("serviceDown");
    QTest::newRow("wrong-captcha") << false; // "图形验证码错误" from the service
    QTest::newRow("service-down") << true;   // "网络连接失败"
}

// The toast of a failed step is drawn above the dialog's card while the dialog stays open.
void TestAppWindow::signInFailuresAreToastedAboveTheDialog() {
    QFETCH(bool, serviceDown);
    auto standin = std::make_unique<StandinProcess>();
    QVERIFY(standin->started());
    QTemporaryDir home;
    ProgramRun program(home.path(), standin->port());
    QVERIFY(program.waitForWindows(1));
    const QString window = program.visibleWindows().first();
    const QRect frame = program.geometry(window);
    const QString captcha = serviceDown ? standin->captcha() : QStringLiteral("wrong1");
    QVERIFY(fillPhoneStep(program, window, frame, standin->phone(), captcha));
    // Not signed in, the start-up fetch of the user was refused with a toast: let it go first.
    QVERIFY(QTest::qWaitFor([&] { return toastShare(program, frame) < 0.05; }, 10000));
    if (serviceDown)
        standin.reset();
    program.key(QStringLiteral("Return"));
    QVERIFY(QTest::qWaitFor([&] { return toastShare(program, frame) > 0.4; }, 10000));
    QVERIFY(dimmed(program, frame)); // the dialog is still open under the toast
    // The toast goes after its time; the dialog stays for another try.
    QVERIFY(QTest::qWaitFor([&] { return toastShare(program, frame) < 0.05; }, 10000));
    QVERIFY(dimmed(program, frame));
    QVERIFY(tokenIn(program.preferences()).isEmpty());
}

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
