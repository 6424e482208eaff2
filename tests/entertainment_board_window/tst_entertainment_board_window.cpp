// The interaction board in the real program as a user reaches it: a line card of the folder
// page, the mode picker, then the see-through board with the line as its script; a press on an
// own category and its pop button, a system category whose line streams in and stops, and the
// exit back to the folder page. Under openbox: always on top, the pin and full screen.
#include "../board_window/board_program.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

using namespace BoardProgram;

namespace {
// The board in the same window: rails 66 wide, the prompter area 800 x 11/30 high.
constexpr int kRail = 66;
constexpr int kPrompterHeight = 293;
const QPoint kSystemCategory(33, 30); // left rail: 欢迎新人, then 我的常用语
const QPoint kOwnCategory(33, 100);
constexpr QRgb kBadgeRed = 0xFFFF5A5F;

struct YuleRun {
    StandinProcess standin;
    QTemporaryDir home;
    std::unique_ptr<ProgramRun> program;
    QString window;

    bool start() {
        if (!standin.started())
            return false;
        const QString token = standin.signIn(QStringLiteral("yule-board-test"));
        program = std::make_unique<ProgramRun>(
            home.path(), standin.port(),
            ProgramRun::Start{token, QStringLiteral("/entertainment-folder")});
        if (!program->waitForWindows(1))
            return false;
        window = program->visibleWindows().first();
        return true;
    }
    QRect frame() const { return program->geometry(window); }
    QImage shot() const { return grabWindow(window); }
    void click(const QPoint &at) const { program->click(window, at); }
    // The pointer off the window, so the board is not hovered.
    void park() const {
        const QRect at = frame();
        ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(at.right() + 40),
                             QString::number(at.bottom() + 40)});
    }
    void hover() const {
        const QRect at = frame();
        ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(at.center().x()),
                             QString::number(at.center().y())});
    }
    // The lower panel's text, below its header.
    QRect panelText() const {
        return QRect(kRail + 10, kPrompterHeight + 16 + 52, frame().width() - 2 * kRail - 30, 120);
    }
    // The right end of the panel's header, where the pop group sits.
    QRect popGroup() const {
        return QRect(frame().width() - kRail - 260, kPrompterHeight + 16 + 2, 255, 44);
    }
    // The window controls at the prompter area's top right, counted from the right.
    QPoint control(int fromRight) const {
        return QPoint(frame().width() - kRail - 10 - 6 - 16 - 34 * fromRight, 10 + 16);
    }
    // Where the window controls show while the board is hovered.
    QRect controls() const { return QRect(control(4).x() - 30, 12, 220, 30); }

    bool openBoard() const { return openInteractionBoard(*program, window); }
};

// Waits until the area has shown the same picture for `quietMs`.
QImage settled(const YuleRun &run, const QRect &area, int quietMs) {
    return settledPicture([&run, area] { return run.shot().copy(area); }, quietMs);
}
} // namespace

class TestEntertainmentBoardWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void boardRoad();
    void stackingAndFullScreen();
};

void TestEntertainmentBoardWindow::initTestCase() {
    if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
        QFAIL("xdotool is missing: run tools/install-deps.sh");
}

void TestEntertainmentBoardWindow::boardRoad() {
    ProgramRun::xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    YuleRun run;
    QVERIFY(run.start());
    QVERIFY(run.openBoard());
    QVERIFY2(windowInfo(run.window).contains(QStringLiteral("Depth: 32")),
             qPrintable(windowInfo(run.window)));
    // The tapped line is the script on the prompter and the text of the lower panel.
    const QRect prompterText(kRail + 10, 95, 400, 40);
    QTRY_VERIFY_WITH_TIMEOUT(brightPixels(run.shot(), prompterText) > 150, 10000);
    QVERIFY(brightPixels(run.shot(), run.panelText()) > 150);
    run.park();
    QTRY_COMPARE_WITH_TIMEOUT(brightPixels(run.shot(), run.controls()), 0, 10000);
    run.hover();
    QTRY_VERIFY_WITH_TIMEOUT(brightPixels(run.shot(), run.controls()) > 20, 10000);
    run.shot().save(buildPath(QStringLiteral("yule-board-opened.png")));

    // An own category with three lines: its first shows, "弹我的" counts the other two.
    const QImage routeText = run.shot().copy(run.panelText());
    run.click(kOwnCategory);
    QTRY_VERIFY_WITH_TIMEOUT(run.shot().copy(run.panelText()) != routeText, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::count(run.shot(), run.popGroup(), kBadgeRed, 40) > 20,
                             10000);
    const QPoint badge =
        ScreenPixels::firstFilled(run.shot(), run.popGroup(), kBadgeRed, 40, QPoint(4, 3));
    QVERIFY(!badge.isNull());
    for (int press = 0; press < 2; ++press) {
        const QImage before = settled(run, run.panelText(), 300);
        run.click(badge);
        QTRY_VERIFY_WITH_TIMEOUT(run.shot().copy(run.panelText()) != before, 10000);
    }
    // Its lines are used up: no badge any more.
    QTRY_COMPARE_WITH_TIMEOUT(ScreenPixels::count(run.shot(), run.popGroup(), kBadgeRed, 40), 0,
                              10000);

    // A system category: its line streams in, then stands still; "弹系统" offers another.
    const QImage ownText = settled(run, run.panelText(), 300);
    run.click(kSystemCategory);
    QTRY_VERIFY_WITH_TIMEOUT(run.shot().copy(run.panelText()) != ownText, 10000);
    const QImage streamed = settled(run, run.panelText(), 1500);
    QVERIFY(brightPixels(streamed, streamed.rect()) > 300);
    QVERIFY(ScreenPixels::count(run.shot(), run.popGroup(), kBadgeRed, 40) > 20);
    run.shot().save(buildPath(QStringLiteral("yule-board-streamed.png")));

    // Exit: the question, then the folder page in the window of before the board.
    run.click(run.control(0));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::dimmed(run.program->grab(run.frame())), 10000);
    run.program->key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(run.shot().pixelColor(QPoint(kRail + 40, 700)).alpha() == 255, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(interactionFolderShown(run.shot()), 10000);
    QCOMPARE(run.frame().size(), QSize(1200, 800));
}

void TestEntertainmentBoardWindow::stackingAndFullScreen() {
    if (QProcess::execute(QStringLiteral("which"), {QStringLiteral("openbox")}) != 0)
        QFAIL("openbox is missing: run tools/install-deps.sh");
    Openbox openbox;
    QVERIFY2(openbox.ready(), "openbox did not start");
    YuleRun run;
    QVERIFY(run.start());
    QVERIFY(run.openBoard());
    const auto state = [&run] {
        return windowProperty(run.window, QStringLiteral("_NET_WM_STATE"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")), 15000);
    const QRect frame = run.frame();
    run.hover();
    QTRY_VERIFY_WITH_TIMEOUT(brightPixels(run.shot(), run.controls()) > 20, 10000);
    run.click(run.control(3));
    QTRY_VERIFY_WITH_TIMEOUT(!state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")), 10000);
    run.click(run.control(3));
    QTRY_VERIFY_WITH_TIMEOUT(state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")), 10000);

    // Pinned, full screen unpins; leaving it does not pin again and keeps the frame's size.
    run.click(run.control(1));
    QTRY_VERIFY_WITH_TIMEOUT(state().contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(run.frame().size(), QSize(1920, 1080), 10000);
    QVERIFY(!state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    run.hover();
    QTRY_VERIFY_WITH_TIMEOUT(brightPixels(run.shot(), run.controls()) > 20, 10000);
    run.click(run.control(1));
    QTRY_COMPARE_WITH_TIMEOUT(run.frame().size(), frame.size(), 10000);
    QVERIFY(!state().contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));
    QVERIFY(!state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    const QJsonValue width =
        preference(run.program->preferences(), QStringLiteral("window_board_session_w"));
    QCOMPARE(width.toVariant().toInt(), frame.width());
}

QTEST_MAIN(TestEntertainmentBoardWindow)
#include "tst_entertainment_board_window.moc"
