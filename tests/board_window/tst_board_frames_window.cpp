// The frames of the real program's board as the X server sees them: a scrolling board draws at
// most one frame per refresh of its screen, a paused one draws nothing, with or without the
// pointer resting on it. And what it holds: no
// video library before a video plays.
#include "../app/x_damage_counter.h"
#include "board_program.h"
#include "test_support.h"
#include "widgets/frame_clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace BoardProgram;

namespace {
constexpr int kCountMs = 2000;

// A spot of the screen beside the board, so the bar stays hidden.
QPoint besideTheBoard(const QRect &frame) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return frame.right() < screen.right() ? QPoint(screen.right(), frame.center().y())
                                          : QPoint(frame.center().x(), screen.bottom());
}

void moveTo(const QPoint &point) {
    ProgramRun::xdotool(
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

// The frames drawn over kCountMs of real time (another process: it is counted, not awaited).
int framesOverCount(XDamageCounter &damage) {
    damage.reset();
    QElapsedTimer counted;
    counted.start();
    while (counted.elapsed() < kCountMs)
        QTest::qWait(50);
    return damage.frames();
}

// A tap on the board's middle as a user makes it: the pointer comes in, the controls show,
// the press follows; then the pointer goes beside the board again.
void tapBoard(const ProgramRun &program, const QString &window, const QRect &frame) {
    const QRect controls(frame.width() - 200, 10, 190, 40);
    moveTo(frame.center());
    QTRY_VERIFY_WITH_TIMEOUT(brightPixels(grabWindow(window), controls) > 20, 10000);
    program.click(window, QPoint(frame.width() / 2, frame.height() / 2));
    moveTo(besideTheBoard(frame));
}

// Waits until the board has drawn nothing for a while: the last frame of a scroll is out.
bool drawingStopped(XDamageCounter &damage, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    damage.reset();
    QElapsedTimer quiet;
    quiet.start();
    while (waited.elapsed() < timeoutMs) {
        QTest::qWait(50);
        if (damage.frames() > 0) {
            damage.reset();
            quiet.restart();
        } else if (quiet.elapsed() > 500) {
            return true;
        }
    }
    return false;
}
} // namespace

class TestBoardFramesWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
            QFAIL("xdotool is missing: run tools/install-deps.sh");
    }

    void scrollingIsPacedAndPausedDrawsNothing() {
        StandinProcess standin;
        QVERIFY(standin.started());
        QTemporaryDir home;
        moveTo(QPoint(0, 0));
        ProgramRun program(home.path(), standin.port(),
                           signedInAt(standin, QStringLiteral("/board/1?mode=board")));
        QVERIFY(program.waitForWindows(1));
        const QString window = program.visibleWindows().first();
        QTRY_VERIFY_WITH_TIMEOUT(
            !preference(program.preferences(), QStringLiteral("window_board_session_w"))
                 .isUndefined(),
            15000);
        const QRect frame = program.geometry(window);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(!maps.readAll().contains("libmpv"), "the video library was loaded at start");
        XDamageCounter damage(QString(), window.toUInt());
        QVERIFY(damage.ok());

        // A tap plays; with the pointer beside the board only the text moves.
        tapBoard(program, window, frame);
        QTRY_VERIFY_WITH_TIMEOUT(damage.frames() > 0, 10000);
        const qreal refreshHz = FrameClock::usableRefreshRate(QGuiApplication::primaryScreen());
        const int allowed = int(refreshHz * kCountMs / 1000 * 1.1) + 2;
        const int scrolling = framesOverCount(damage);
        QVERIFY2(scrolling > 0, "the scrolling board drew nothing");
        QVERIFY2(scrolling <= allowed, qPrintable(QStringLiteral("%1 frames in %2 ms at %3 Hz")
                                                      .arg(scrolling)
                                                      .arg(kCountMs)
                                                      .arg(refreshHz)));

        // Another tap pauses: once the last frame is out, nothing more is drawn.
        tapBoard(program, window, frame);
        QVERIFY(drawingStopped(damage, 10000));
        QCOMPARE(framesOverCount(damage), 0);

        // The pointer resting on the paused board: the controls and the bar show and stay.
        moveTo(frame.center());
        QVERIFY(drawingStopped(damage, 10000));
        QCOMPARE(framesOverCount(damage), 0);
    }
};

QTEST_MAIN(TestBoardFramesWindow)
#include "tst_board_frames_window.moc"
