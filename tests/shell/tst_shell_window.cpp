// The real program in its main frame against the stand-in, as a user meets it: every sidebar
// row reaches its screen, and a shortcut switched off in the settings dialog stays off after
// a restart.
#include "program_run.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {
// Sidebar rows are sampled at y = 115 + 54 * row in frame coordinates, so row 8, the last one
// clicked, lies at 547.
constexpr int kFirstRowY = 115;
constexpr int kRowStep = 54;
const QPoint kRowTint(20, 0);          // a row's left edge, inside its tinted background
const QPoint kSignIn(-64, 66);         // from the top right: the account area
const QPoint kSettingsLine(-260, 188); // from the top right: the panel's "设置"
const QPoint kShortcutTab(260, 185);   // the settings card's second tab caption
const QPoint kSettingsClose(1009, 86); // the card's close cross

// Compares channel by channel, bounds included, and ignores alpha. The default must stay under 22:
// the selected row and white differ by 22 in red but only 11 in green and blue, so a larger
// tolerance would make them look the same.
bool near(const QColor &color, const QColor &want, int tolerance = 12) {
    return qAbs(color.red() - want.red()) <= tolerance &&
           qAbs(color.green() - want.green()) <= tolerance &&
           qAbs(color.blue() - want.blue()) <= tolerance;
}

const QColor kAccent(0x24, 0x93, 0x93);
const QColor kSelectedRow(233, 244, 244); // the accent at 10% on white

// Negative x offsets count leftwards from the right edge: in a frame 1200 wide, (-64, 66) becomes
// (1136, 66). The result is relative to the frame, not to the screen.
QPoint fromTopRight(const QRect &frame, const QPoint &offset) {
    return QPoint(frame.width() + offset.x(), offset.y());
}

// Signs the demo account in through the service and leaves its token where the program keeps
// its preferences, as a previous run would have.
bool storeSignedInToken(const StandinProcess &standin, const QString &home) {
    QNetworkAccessManager network;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(
        QDir(qEnvironmentVariable("NORVA_TEST_CA_DIR")).filePath(QStringLiteral("ca.pem"))));
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(standin.port());
    // Blocks until the reply finishes or ten seconds pass; a null body means GET, otherwise POST.
    // The reply is already marked for deletion when it is returned, so read it before the next
    // call runs an event loop.
    const auto send = [&](QNetworkRequest request, const QByteArray *body) {
        request.setSslConfiguration(tls);
        QNetworkReply *reply = body ? network.post(request, *body) : network.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        reply->deleteLater();
        return reply;
    };
    // The reply matters for its "key" header, which the SMS request has to send back together with
    // the captcha code.
    QNetworkReply *captcha =
        send(QNetworkRequest(QUrl(base + QStringLiteral("/api/ajax/getCaptcha"))), nullptr);
    QUrl sms(base + QStringLiteral("/api/ajax/sendSms"));
    sms.setQuery(QUrlQuery{{QStringLiteral("phone"), standin.phone()},
                           {QStringLiteral("key"), QString::fromUtf8(captcha->rawHeader("key"))},
                           {QStringLiteral("code"), standin.captcha()}});
    send(QNetworkRequest(sms), nullptr);
    QNetworkRequest login(QUrl(base + QStringLiteral("/api/passport/pcLogin")));
    login.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("phone"), standin.phone()},
                                  {QStringLiteral("phoneCode"), standin.smsCode()},
                                  {QStringLiteral("deviceId"), QStringLiteral("desk-1")},
                                  {QStringLiteral("deviceName"), QStringLiteral("desk")}})
            .toJson();
    QNetworkReply *reply = send(login, &body);
    const QString token = QJsonDocument::fromJson(reply->readAll())
                              .object()
                              .value(QStringLiteral("data"))
                              .toObject()
                              .value(QStringLiteral("token"))
                              .toString();
    // A failed, late or malformed login reply falls through the JSON chain as an empty string, so
    // this one check covers them all.
    if (token.isEmpty())
        return false;
    // Each preference is wrapped as a type and a value under "values", the same shape
    // storedShortcuts reads back.
    const QJsonObject preferences{
        {QStringLiteral("format"), 1},
        {QStringLiteral("values"),
         QJsonObject{{QStringLiteral("token"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                  {QStringLiteral("value"), token}}}}}};
    // Opening a file for writing creates the file but not its folders.
    QDir().mkpath(home + QStringLiteral("/data/norva_desk"));
    QFile file(home + QStringLiteral("/data/norva_desk/preferences.json"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Narrowed to the owner before the token is written, not after.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The data is flushed when the file object goes out of scope, hence before the caller starts
    // the program.
    return file.write(QJsonDocument(preferences).toJson()) > 0;
}

// Parses twice, because the preference's value is itself JSON text held in a string. A missing
// file or key gives an empty object, whose entries are undefined rather than false, so a caller
// waiting for false keeps waiting until it is really stored.
QJsonObject storedShortcuts(const ProgramRun &program) {
    const QJsonObject values = QJsonDocument::fromJson(program.preferences().toUtf8())
                                   .object()
                                   .value(QStringLiteral("values"))
                                   .toObject();
    const QString text = values.value(QStringLiteral("shell_shortcut_enabled"))
                             .toObject()
                             .value(QStringLiteral("value"))
                             .toString();
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A started program, signed in, its frame drawn and the nickname in the account area.
struct SignedInRun {
    // Leaves window and frame empty. Call ready() and check its result before using the pixel,
    // hover or settings helpers.
    SignedInRun(const QString &home, quint16 port)
        : program(home, port) {}
    // Takes the first visible window and its geometry once, so the frame must not move or resize
    // afterwards. It then polls for a white pixel below the last sidebar row and an account area
    // that is no longer near the accent colour.
    bool ready() {
        if (!program.waitForWindows(1))
            return false;
        window = program.visibleWindows().first();
        frame = program.geometry(window);
        return QTest::qWaitFor(
            [&] {
                // Both pixels come from one grab, so they describe the same moment.
                const QImage shot = program.grab(frame);
                return shot.pixelColor(130, 600) == QColor(Qt::white) &&
                       !near(shot.pixelColor(fromTopRight(frame, kSignIn)), kAccent, 24);
            },
            15000);
    }
    // Grabs afresh on each poll and succeeds at the first match. It shows that a colour was
    // reached, not that it stays.
    bool pixelIs(const QPoint &at, const QColor &want, int timeoutMs = 5000) const {
        return QTest::qWaitFor([&] { return near(program.grab(frame).pixelColor(at), want); },
                               timeoutMs);
    }
    // The pointer is moved in screen coordinates, so the frame's origin is added here, while click
    // is given the window and a frame-relative point.
    void hover(const QPoint &at) const {
        ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(frame.x() + at.x()),
                             QString::number(frame.y() + at.y())});
    }
    // Hovers the nickname, then follows the panel down to "设置".
    bool openSettings() const {
        const QPoint line = fromTopRight(frame, kSettingsLine);
        // An 80 by 24 box in screen coordinates, centred on the menu line. It has to be grabbed
        // before hovering, as the panel's appearance is detected by the change against it.
        const QRect lineArea(frame.topLeft() + line - QPoint(40, 12), QSize(80, 24));
        const QImage withoutPanel = program.grab(lineArea);
        hover(fromTopRight(frame, kSignIn));
        if (!ScreenPixels::waitForChange(program, lineArea, withoutPanel))
            return false;
        hover(line - QPoint(0, 40));
        program.click(window, line);
        // The card's white tab list over the dimmed frame.
        return pixelIs(QPoint(200, 400), QColor(Qt::white)) &&
               QTest::qWaitFor(
                   [&] {
                       // White at the first point could also come from the bare frame, so the
                       // dialog counts as open only when the corner outside the card has darkened
                       // too.
                       return program.grab(frame).pixelColor(8, frame.height() - 8).lightness() <
                              200;
                   },
                   5000);
    }
    // Inside the switch of shortcut row `row` (0-based) on the shortcut tab, clear of its tick.
    QPoint shortcutSwitch(int row) const { return QPoint(950, 176 + row * 38); }

    ProgramRun program;
    QString window;
    // In screen coordinates, as last read by ready().
    QRect frame;
};
} // namespace

class TestShellWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // Failing here keeps the tests from running and failing later with misleading pixel
        // errors.
        if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
            QFAIL("xdotool is missing: run tools/install-deps.sh");
    }

    void sidebarReachesEveryScreen() {
        // The order matters: the token needs a running service, and the program needs the token
        // and the port. Destruction runs backwards, so the program goes before its home folder and
        // service.
        StandinProcess standin;
        QVERIFY(standin.started());
        QTemporaryDir home;
        QVERIFY(storeSignedInToken(standin, home.path()));
        SignedInRun run(home.path(), standin.port());
        QVERIFY(run.ready());
        QVERIFY(run.pixelIs(kRowTint + QPoint(0, kFirstRowY), kSelectedRow)); // "首页"
        // Row 0 is checked before the loop, because the program starts on it.
        for (int row = 1; row < 9; ++row) {
            const QPoint tile = kRowTint + QPoint(0, kFirstRowY + row * kRowStep);
            run.program.click(run.window, tile + QPoint(100, 0));
            QVERIFY2(run.pixelIs(tile, kSelectedRow), qPrintable(QString::number(row)));
            // Checked after the new row is tinted, so it proves the selection moved instead of a
            // second row lighting up.
            QVERIFY(run.pixelIs(kRowTint + QPoint(0, kFirstRowY), Qt::white)); // no longer home
        }
        // Back home through the sidebar; the home page's first card is the accent colour.
        run.program.click(run.window, kRowTint + QPoint(100, kFirstRowY));
        // Looks at the page itself, not only at the sidebar's tint.
        QVERIFY(run.pixelIs(QPoint(300, 200), kAccent));
    }

    void shortcutSwitchSurvivesARestart() {
        StandinProcess standin;
        QVERIFY(standin.started());
        QTemporaryDir home;
        QVERIFY(storeSignedInToken(standin, home.path()));
        // Zero-based row of the "board_next" switch, sampled at y = 176 + 5 * 38 = 366.
        constexpr int kBoardNext = 5;
        {
            // The inner block destroys this run before the second one starts on the same home
            // folder.
            SignedInRun run(home.path(), standin.port());
            QVERIFY(run.ready());
            QVERIFY(run.openSettings());
            run.program.click(run.window, kShortcutTab);
            // Accent means on and white means off. Seeing it on first proves that the click
            // switches it off.
            QVERIFY(run.pixelIs(run.shortcutSwitch(kBoardNext), kAccent));
            run.program.click(run.window, run.shortcutSwitch(kBoardNext));
            QVERIFY(run.pixelIs(run.shortcutSwitch(kBoardNext), Qt::white));
            // The screen can change before the file does, so wait for the stored value before the
            // program is ended.
            QTRY_COMPARE_WITH_TIMEOUT(storedShortcuts(run.program).value("board_next"),
                                      QJsonValue(false), 5000);
            run.program.click(run.window, kSettingsClose);
            // The corner turns white again once the dialog's dimming is gone.
            QVERIFY(run.pixelIs(QPoint(8, run.frame.height() - 8), Qt::white));
        }
        SignedInRun again(home.path(), standin.port());
        QVERIFY(again.ready());
        QVERIFY(again.openSettings());
        again.program.click(again.window, kShortcutTab);
        // The row above was not touched and must still be on. This shows the switches are drawn,
        // so white one row below means off and not an empty card.
        QVERIFY(again.pixelIs(again.shortcutSwitch(kBoardNext - 1), kAccent));
        QVERIFY(again.pixelIs(again.shortcutSwitch(kBoardNext), Qt::white));
        QCOMPARE(storedShortcuts(again.program).value("board_next"), QJsonValue(false));
    }
};

QTEST_MAIN(TestShellWindow)
#include "tst_shell_window.moc"
