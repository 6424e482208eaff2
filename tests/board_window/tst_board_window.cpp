// A user's road over the board screen of the real program: the see-through board window, the
// controls on hover, tap to play and pause, the background opacity from its dialog, and exit.
#include "board_program.h"
#include "test_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace BoardProgram;

namespace {

// An empty spot of the board: left of the text, above the bottom bar.
QPoint emptySpot(const QRect &frame) {
    return QPoint(5, frame.height() / 2);
}

QImage textArea(const ProgramRun &program, const QRect &frame) {
    return program.grab(QRect(frame.x() + 15, frame.y() + 120, frame.width() - 40, 300));
}

void park() {
    ProgramRun::xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
}
} // namespace

class TestBoardWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void boardRoad();
    void badAddressesShowNoBoard();
};

void TestBoardWindow::initTestCase() {
    if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
        QFAIL("xdotool is missing: run tools/install-deps.sh");
}

void TestBoardWindow::boardRoad() {
    StandinProcess standin;
    QVERIFY(standin.started());
    QTemporaryDir home;
    park();
    ProgramRun program(home.path(), standin.port(),
                       signedInAt(standin, QStringLiteral("/board/1?mode=board")));
    QVERIFY(program.waitForWindows(1));
    const QString window = program.visibleWindows().first();
    QVERIFY2(windowInfo(window).contains(QStringLiteral("Depth: 32")),
             qPrintable(windowInfo(window)));
    // The board shows its background at the default opacity 0.7 over whatever lies below.
    QTRY_VERIFY_WITH_TIMEOUT(
        grabWindow(window).pixelColor(emptySpot(program.geometry(window))).alpha() == 179, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(
        !preference(program.preferences(), QStringLiteral("window_board_session_w")).isUndefined(),
        10000);
    const QRect frame = program.geometry(window);
    const QRect controls(frame.width() - 200, 10, 190, 40);
    QCOMPARE(brightPixels(grabWindow(window), controls), 0);

    // Hovering shows the controls and the bar.
    ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()),
                         QString::number(frame.center().y())});
    QTRY_VERIFY_WITH_TIMEOUT(brightPixels(grabWindow(window), controls) > 20, 10000);

    // A tap plays: the text moves; another pauses: it stands still.
    const QImage before = textArea(program, frame);
    program.click(window, QPoint(frame.width() / 2, frame.height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(textArea(program, frame) != before, 10000);
    program.click(window, QPoint(frame.width() / 2, frame.height() / 2));
    // Once the last frame of the scroll is on the screen, the text stands still.
    const QImage paused =
        settledPicture([&program, frame] { return textArea(program, frame); }, 500);
    QTest::qWait(1500);
    QCOMPARE(textArea(program, frame), paused);

    // The opacity dialog: a key step on its slider stores 65 and the board shows it.
    const QColor withoutDialog = edgePixel(window);
    program.click(window,
                  chipCenter(frame.size(), constantSpeedChips(), QStringLiteral("透明悬浮")));
    QTRY_VERIFY_WITH_TIMEOUT(edgePixel(window) != withoutDialog, 10000);
    program.key(QStringLiteral("Left"));
    QTRY_VERIFY_WITH_TIMEOUT(
        preference(program.preferences(), QStringLiteral("board_bg_opacity")).toVariant().toInt() ==
            65,
        10000);
    program.key(QStringLiteral("Escape"));
    park();
    QTRY_VERIFY_WITH_TIMEOUT(grabWindow(window).pixelColor(emptySpot(frame)).alpha() == 166, 10000);

    // Exit: the question, then the window of before the board with the home screen.
    ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()),
                         QString::number(frame.center().y())});
    QTRY_VERIFY_WITH_TIMEOUT(brightPixels(grabWindow(window), controls) > 20, 10000);
    const QColor beforeQuestion = edgePixel(window);
    program.click(window, controlCenter(frame.size(), 0));
    QTRY_VERIFY_WITH_TIMEOUT(edgePixel(window) != beforeQuestion, 10000);
    program.key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(grabWindow(window).pixelColor(emptySpot(frame)).alpha() == 255, 10000);
    QCOMPARE(program.geometry(window).size(), QSize(1200, 800));
}

void TestBoardWindow::badAddressesShowNoBoard() {
    StandinProcess standin;
    QVERIFY(standin.started());
    QTemporaryDir home;
    park();
    ProgramRun program(home.path(), standin.port(),
                       signedInAt(standin, QStringLiteral("/board/abc?mode=board")));
    QVERIFY(program.waitForWindows(1));
    const QString window = program.visibleWindows().first();
    const QRect frame = program.geometry(window);
    QTest::qWait(3000); // a board would have entered its frame by now
    QCOMPARE(frame.size(), QSize(1200, 800));
    QVERIFY(
        preference(program.preferences(), QStringLiteral("window_board_session_w")).isUndefined());
}

QTEST_MAIN(TestBoardWindow)
#include "tst_board_window.moc"
