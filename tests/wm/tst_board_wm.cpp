// The board's window under openbox: always on top from the start, the pin, full screen, and
// moving the window by its handle.
#include "../board_window/board_program.h"
#include "test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace BoardProgram;

namespace {
// Reads the property from the X server on each call, so the timed checks below can poll it until
// the window manager has acted.
QString wmState(const QString &window) {
    return windowProperty(window, QStringLiteral("_NET_WM_STATE"));
}

// xdotool moves the pointer in screen coordinates, so `frame` must be the window's current
// geometry on screen. The tests hover before they click a control, because they wait for the
// controls to show first.
void hover(const QRect &frame) {
    ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()),
                         QString::number(frame.center().y())});
}
} // namespace

class TestBoardWm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stackingFullScreenAndMove();

private:
    // Held by the test object so that the window manager outlives initTestCase and still runs
    // during the test that needs it.
    std::unique_ptr<Openbox> openbox_;
};

void TestBoardWm::initTestCase() {
    if (QProcess::execute(QStringLiteral("which"), {QStringLiteral("openbox")}) != 0)
        QFAIL("openbox is missing: run tools/install-deps.sh");
    openbox_ = std::make_unique<Openbox>();
    QVERIFY2(openbox_->ready(), "openbox did not start");
}

void TestBoardWm::stackingFullScreenAndMove() {
    StandinProcess standin;
    QVERIFY(standin.started());
    QTemporaryDir home;
    ProgramRun program(home.path(), standin.port(),
                       signedInAt(standin, QStringLiteral("/board/2?mode=board")));
    QVERIFY(program.waitForWindows(1));
    const QString window = program.visibleWindows().first();
    // A visible window need not carry its state yet, so the state is polled for rather than read
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(wmState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                             15000);

    // The pin takes the board off the top and puts it back.
    QRect frame = program.geometry(window);
    hover(frame);
    QTRY_VERIFY_WITH_TIMEOUT(controlsShown(window), 10000);
    // Index 3 is the pin and index 1, used further down, is the full screen control. The position
    // is computed from the window's size.
    program.click(window, controlCenter(frame.size(), 3));
    QTRY_VERIFY_WITH_TIMEOUT(!wmState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                             10000);
    program.click(window, controlCenter(frame.size(), 3));
    QTRY_VERIFY_WITH_TIMEOUT(wmState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                             10000);

    // Full screen covers the screen and is not on top; leaving it gives the frame back.
    program.click(window, controlCenter(frame.size(), 1));
    QTRY_VERIFY_WITH_TIMEOUT(wmState(window).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")),
                             10000);
    QTRY_COMPARE_WITH_TIMEOUT(program.geometry(window).size(), QSize(1920, 1080), 10000);
    QVERIFY(!wmState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    // The controls' places follow the window's size, so the way out of full screen is aimed with
    // the full geometry, not with the old frame.
    const QRect full = program.geometry(window);
    hover(full);
    QTRY_VERIFY_WITH_TIMEOUT(controlsShown(window), 10000);
    program.click(window, controlCenter(full.size(), 1));
    QTRY_COMPARE_WITH_TIMEOUT(program.geometry(window).size(), frame.size(), 10000);
    QVERIFY(!wmState(window).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));
    const QJsonValue width =
        preference(program.preferences(), QStringLiteral("window_board_session_w"));
    QCOMPARE(width.toVariant().toInt(), frame.width()); // the full screen size was not kept

    // The move handle hands the drag to the window manager.
    frame = program.geometry(window);
    // The frame was read afresh after full screen, since the drag is measured from where the
    // window stands now.
    hover(frame);
    QTRY_VERIFY_WITH_TIMEOUT(controlsShown(window), 10000);
    // The handle's centre is relative to the window, so the top left corner is added to get a
    // screen position.
    const QPoint handle = frame.topLeft() + moveHandleCenter(frame.size());
    ProgramRun::xdotool(
        {QStringLiteral("mousemove"), QString::number(handle.x()), QString::number(handle.y())});
    ProgramRun::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // Ten steps of 15 left and 8 down end 150 left and 80 down of the start, which is the offset
    // expected below. The button stays pressed throughout, so the window manager sees a drag and
    // not a jump.
    for (int step = 1; step <= 10; ++step)
        ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(handle.x() - 15 * step),
                             QString::number(handle.y() + 8 * step)});
    ProgramRun::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The x and y errors together must stay under 12 pixels, which leaves room for a small offset
    // at the start of the drag.
    QTRY_VERIFY_WITH_TIMEOUT(
        (program.geometry(window).topLeft() - (frame.topLeft() + QPoint(-150, 80)))
                .manhattanLength() < 12,
        10000);
}

QTEST_MAIN(TestBoardWm)
#include "tst_board_wm.moc"
