#include "board_view_fixtures.h"

#include "test_support.h"
#include "widgets/frame_clock.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace board_test;

// Frames of a real window: the list's requests reach the window's frame clock and come back as
// ticks with rising time stamps, no more often than the screen refreshes; an animation runs to
// its end on them.
class TestBoardScriptListWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowFrameClockDrivesFrames() {
        BoardScriptList list;
        setUpList(list, QStringList(40, QStringLiteral("一行台词")));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy ticks(&list, &BoardScriptList::frameTick);
        list.requestFrame();
        QVERIFY(ticks.wait(2000));
        list.requestFrame();
        QVERIFY(ticks.wait(2000));
        QCOMPARE(ticks.count(), 2);
        QVERIFY(ticks.at(1).at(0).toLongLong() > ticks.at(0).at(0).toLongLong());

        const qreal target = list.maxScrollExtent() / 2;
        QVERIFY(waitFor(list.animateTo(target, 120), 5000).ok());
        QCOMPARE(list.scrollOffset(), target);
    }

    // A surface that asks again at every frame, as a running scroll does, gets one frame per
    // refresh of the screen, not one per turn of the event loop.
    void framesFollowTheRefreshRate() {
        BoardScriptList list;
        setUpList(list, QStringList(40, QStringLiteral("一行台词")));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        int ticks = 0;
        connect(&list, &BoardScriptList::frameTick, &list, [&] {
            ++ticks;
            list.requestFrame();
        });
        QElapsedTimer running;
        running.start();
        list.requestFrame();
        while (running.elapsed() < 1000)
            QTest::qWait(20);
        const qreal seconds = running.nsecsElapsed() / 1e9;
        const qreal refreshHz = FrameClock::usableRefreshRate(list.windowHandle()->screen());
        QVERIFY2(ticks > 0 && ticks <= refreshHz * seconds * 1.1 + 1,
                 qPrintable(QStringLiteral("%1 frames in %2 s at %3 Hz")
                                .arg(ticks)
                                .arg(seconds)
                                .arg(refreshHz)));
    }

    // Two moving surfaces of one window (the interaction board's two panels) are drawn in the
    // same frames, with the same time stamp.
    void surfacesOfOneWindowShareFrames() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *upper = new BoardScriptList;
        auto *lower = new BoardScriptList;
        layout->addWidget(upper);
        layout->addWidget(lower);
        setUpList(*upper, QStringList(40, QStringLiteral("上面的台词")));
        setUpList(*lower, QStringList(40, QStringLiteral("下面的互动")));
        window.resize(300, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy upperTicks(upper, &BoardScriptList::frameTick);
        QSignalSpy lowerTicks(lower, &BoardScriptList::frameTick);
        upper->requestFrame();
        lower->requestFrame();
        QTRY_VERIFY_WITH_TIMEOUT(upperTicks.count() == 1 && lowerTicks.count() == 1, 2000);
        QCOMPARE(upperTicks.at(0).at(0), lowerTicks.at(0).at(0));
        QCOMPARE(FrameClock::of(window.windowHandle())->isFramePending(), false);
    }
};

QTEST_MAIN(TestBoardScriptListWindow)
#include "tst_board_script_list_window.moc"
