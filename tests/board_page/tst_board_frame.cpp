// The board frame around a board visit: sizes taken from and written to the preferences, on a
// real top-level window (offscreen platform) through the window manager.
#include "core/utils/manual_clock.h"
#include "core/utils/system_ability.h"
#include "core/utils/window_frame_cache.h"
#include "core/window/window_manager.h"
#include "features/phrases_page/board/board_desktop_window_session.h"
#include "test_support.h"

#include <QBackingStore>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {
// Used only by the usableSize rows; the tests with a window ask the window manager for the real
// screen area.
const QRect kScreen(0, 0, 1920, 1040);

// The program's one window as the window manager sees it.
struct FrameWindow {
    QWidget window;
    // Deleted by `window`, its parent. Members are built in order of declaration, so `window`
    // exists by the time this runs.
    QWidget *view = new QWidget(&window);
    FrameWindow(QSize size = {1200, 800}) {
        window.resize(size);
        window.show();
        WindowManager::instance().ensureInitialized(view);
        QTest::qWaitForWindowExposed(&window);
    }
    // The destructor's body runs before the members are destroyed, so the manager is reset while
    // the window still exists.
    ~FrameWindow() { WindowManager::instance().resetForTests(); }
};

std::optional<double> stored(const char *key) {
    return SystemAbility::getLocalStorage<double>(QString::fromLatin1(key));
}
} // namespace

class TestBoardFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sizes stored by one test would decide the window size in the next.
    void init() { SystemAbility::resetForTests(); }
    void usableSize_data();
    void usableSize();
    void firstBoardKeepsItsSizeAndStoresIt();
    void storedSizesAreRaisedAndClamped();
    void leavingRestoresTheMainWindowCentred();
    void sizesAreNeverStoredOutsideTheNormalState();
    void aResizeDragWritesAFewTimesASecondAndOnLeave();
    void aGrowingDragReservesTheStoreAndPaintsEveryStepWhole();

private:
    TestFolders folders_;
};

void TestBoardFrame::usableSize_data() {
    QTest::addColumn<QSizeF>("stored");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QSizeF>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each axis is handled by itself: 200 is raised to the minimum of 300 while 500 stays.
    QTest::newRow("raised-per-axis") << QSizeF(200, 500) << true << QSizeF(300, 500);
    QTest::newRow("kept") << QSizeF(640, 360) << true << QSizeF(640, 360);
    QTest::newRow("huge-clamped-to-screen") << QSizeF(1e9, 1e9) << true << QSizeF(1920, 1040);
    // One bad axis makes the whole size unusable; the good 500 is not kept on its own.
    QTest::newRow("nan") << QSizeF(nan, 500) << false << QSizeF();
    QTest::newRow("infinite") << QSizeF(800, inf) << false << QSizeF();
    QTest::newRow("zero") << QSizeF(0, 500) << false << QSizeF();
    QTest::newRow("negative") << QSizeF(800, -1) << false << QSizeF();
}

void TestBoardFrame::usableSize() {
    QFETCH(QSizeF, stored);
    QFETCH(bool, usable);
    QFETCH(QSizeF, expected);
    const auto size = BoardDesktopWindowSession::usableSize(stored, QSizeF(300, 300), kScreen);
    QCOMPARE(size.has_value(), usable);
    // Without a usable size the optional is empty and must not be dereferenced.
    if (usable)
        QCOMPARE(*size, expected);
}

void TestBoardFrame::firstBoardKeepsItsSizeAndStoresIt() {
    FrameWindow frame;
    waitFor(BoardDesktopWindowSession::enterPrompterWindowFrame());
    QCOMPARE(frame.window.size(), QSize(1200, 800));
    // During a board visit the window may shrink to 300 by 300, well below the main window's
    // minimum.
    QCOMPARE(frame.window.minimumSize(), QSize(300, 300));
    QCOMPARE(stored("window_board_session_w"), std::optional<double>(1200));
    QCOMPARE(stored("window_board_session_h"), std::optional<double>(800));
    // Entering also notes the main window's size under a key of its own, apart from the board's
    // size.
    QCOMPARE(stored("window_before_board_w"), std::optional<double>(1200));
    waitFor(BoardDesktopWindowSession::leavePrompterWindowFrame());
}

void TestBoardFrame::storedSizesAreRaisedAndClamped() {
    FrameWindow frame;
    // A text, a width without a height: no usable board size, the window keeps its size.
    SystemAbility::saveLocalStorage(QStringLiteral("window_board_session_w"), QStringLiteral("x"));
    waitFor(BoardDesktopWindowSession::enterPrompterWindowFrame());
    QCOMPARE(frame.window.size(), QSize(1200, 800));
    waitFor(BoardDesktopWindowSession::leavePrompterWindowFrame());

    waitFor(WindowFrameCache::saveBoardSession(QSizeF(200, 500)));
    waitFor(BoardDesktopWindowSession::enterPrompterWindowFrame());
    // The stored 200 is raised to the minimum width of 300, and the height of 500 is taken as it
    // is.
    QCOMPARE(frame.window.size(), QSize(300, 500));
    waitFor(BoardDesktopWindowSession::leavePrompterWindowFrame());

    waitFor(WindowFrameCache::saveBoardSession(QSizeF(1e9, 1e9)));
    waitFor(BoardDesktopWindowSession::enterPrompterWindowFrame());
    // Read from the manager, since the size of the platform's screen is not fixed by this test.
    const QSize area = WindowManager::instance().availableScreenArea().size();
    QCOMPARE(frame.window.size(), area);
    waitFor(BoardDesktopWindowSession::leavePrompterWindowFrame());
}

void TestBoardFrame::leavingRestoresTheMainWindowCentred() {
    FrameWindow frame(QSize(800, 900));
    waitFor(BoardDesktopWindowSession::enterPrompterWindowFrame());
    frame.window.resize(400, 300);
    waitFor(BoardDesktopWindowSession::persistPrompterWindowSize());
    waitFor(BoardDesktopWindowSession::leavePrompterWindowFrame());
    // The window began 800 wide, below the main window's minimum of 1000 by 700, so the width is
    // raised to 1000 and the height of 900 stays. The board's 400 by 300 has no part in this.
    QCOMPARE(frame.window.size(), QSize(1000, 900));
    QCOMPARE(frame.window.minimumSize(), QSize(1000, 700));
    const QRect area = WindowManager::instance().availableScreenArea();
    // One pixel of tolerance, as centring with whole pixels may round.
    QVERIFY(qAbs(frame.window.geometry().center().x() - area.center().x()) <= 1);
    // The board's own size was kept for the next visit.
    QCOMPARE(stored("window_board_session_w"), std::optional<double>(400));
}

void TestBoardFrame::sizesAreNeverStoredOutsideTheNormalState() {
    FrameWindow frame;
    // A value unlike the window's own 1200, so that storing a size on entry from the maximised
    // state would show.
    waitFor(WindowFrameCache::saveBeforeBoard(QSizeF(1100, 750)));
    frame.window.setWindowState(Qt::WindowMaximized);
    waitFor(BoardDesktopWindowSession::enterPrompterWindowFrame());
    QCOMPARE(stored("window_before_board_w"), std::optional<double>(1100));
    QVERIFY(!WindowManager::instance().isMaximized());
    // Whatever is stored at this point, possibly nothing, must be found unchanged after full
    // screen and after leaving.
    const std::optional<double> board = stored("window_board_session_w");

    WindowManager::instance().setFullScreen(true);
    QVERIFY(WindowManager::instance().isFullScreen());
    // Asked for in full screen, so this call must store nothing.
    waitFor(BoardDesktopWindowSession::persistPrompterWindowSize());
    QCOMPARE(stored("window_board_session_w"), board);
    // Leaving leaves full screen first.
    waitFor(BoardDesktopWindowSession::leavePrompterWindowFrame());
    QVERIFY(!WindowManager::instance().isFullScreen());
    QCOMPARE(stored("window_board_session_w"), board);
    // The main window comes back maximised, as it was before the board.
    QTRY_VERIFY(WindowManager::instance().isMaximized());
    QCOMPARE(stored("window_before_board_w"), std::optional<double>(1100));

    // A board entered from a normal window leaves it normal.
    frame.window.setWindowState(Qt::WindowNoState);
    waitFor(BoardDesktopWindowSession::enterPrompterWindowFrame());
    waitFor(BoardDesktopWindowSession::leavePrompterWindowFrame());
    QVERIFY(!WindowManager::instance().isMaximized());
}

void TestBoardFrame::aResizeDragWritesAFewTimesASecondAndOnLeave() {
    ManualClockScope clock;
    FrameWindow frame;
    waitFor(BoardDesktopWindowSession::enterPrompterWindowFrame());
    // The counter runs on across board visits, so only the difference counts.
    const int before = BoardDesktopWindowSession::boardSizeWrites();
    // One second of dragging the edge, an event every 10 ms.
    for (int i = 1; i <= 100; ++i) {
        frame.window.resize(600 + i, 500);
        waitFor(BoardDesktopWindowSession::persistPrompterWindowSize());
        clock.clock().advance(10);
    }
    const int writes = BoardDesktopWindowSession::boardSizeWrites() - before;
    // 100 requests in one second of the manual clock may lead to 2 or 3 writes; the clock moves
    // only in the loop, so the figure does not depend on the machine's speed.
    QVERIFY2(writes >= 2 && writes <= 3, qPrintable(QString::number(writes)));
    // This size comes right after the drag, when its write may still be held back. Leaving has to
    // write it, or the next visit would open with an older width.
    frame.window.resize(777, 500);
    waitFor(BoardDesktopWindowSession::persistPrompterWindowSize());
    waitFor(BoardDesktopWindowSession::leavePrompterWindowFrame());
    QCOMPARE(stored("window_board_session_w"), std::optional<double>(777));
}

// The store is asked for more than the window needs once, the steps after it fit in that reserve,
// and each step still shows the window painted to its new edges.
void TestBoardFrame::aGrowingDragReservesTheStoreAndPaintsEveryStepWhole() {
    FrameWindow frame(QSize(400, 300));
    QWidget &window = frame.window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    // Paints once at the starting size, so the store matches the window before the first step.
    window.repaint();
    QCOMPARE(window.backingStore()->size(), QSize(400, 300));

    // Reads the store between resize and repaint, because the repaint cuts a reserve back to the
    // window's size, as the check after the first step shows.
    const auto stepTo = [&window](QSize size) {
        window.resize(size);
        const QSize store = window.backingStore()->size();
        window.repaint();
        return store;
    };
    // The bottom right pixel lies in the strip a growing step has just added, so it is red only if
    // the painting reached both new edges.
    const auto cornerIsPainted = [&window] {
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        return shown.size() == window.size() &&
               shown.pixel(shown.width() - 1, shown.height() - 1) == qRgb(255, 0, 0);
    };
    // A quarter more on each axis: 404 becomes 505, and 303 becomes 378.75, rounded to 379.
    QCOMPARE(stepTo(QSize(404, 303)), QSize(505, 379)); // reserved for the steps to come
    QCOMPARE(window.backingStore()->size(), QSize(404, 303));
    QVERIFY(cornerIsPainted());
    for (int i = 2; i <= 20; ++i) {
        const QSize before = window.size();
        // At i = 2 the window grows to 408 by 306 while the store still has the 404 by 303 of the
        // step before. The last step, 480 by 360, stays within the reserve of 505 by 379.
        QCOMPARE(stepTo(QSize(400 + 4 * i, 300 + 3 * i)), before); // fits: left to the repaint
        QVERIFY2(cornerIsPainted(), qPrintable(QString::number(i)));
    }
    // 600 by 400 exceeds 505 by 379 on both axes, and a quarter more gives 750 by 500.
    QCOMPARE(stepTo(QSize(600, 400)), QSize(750, 500)); // outgrew it: a new reserve
    QVERIFY(cornerIsPainted());
    // The store keeps the previous 600 by 400 until the repaint.
    QCOMPARE(stepTo(QSize(590, 395)), QSize(600, 400)); // smaller: nothing to reserve
    QVERIFY(cornerIsPainted());
}

QTEST_MAIN(TestBoardFrame)
#include "tst_board_frame.moc"
