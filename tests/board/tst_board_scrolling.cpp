/*
 * Steps a scrolling board through time on a hand-advanced clock and compares the list's offset
 * with the distance the set speed should give. Apart from the case without a list, each test shows
 * a text long enough to scroll, starts the view model and delivers frames. The view model keeps
 * the player state and a last offset, while the list holds the real position, so tests compare the
 * two where they must agree. The first frame after a start moves nothing, so expected distances
 * count from the second one.
 */
#include "board_rig.h"

#include "core/utils/shell_shortcut_prefs.h"

#include <QTest>

namespace {

// Appends whole lines of 22 units until the text is long enough, then cuts it to exactly the asked
// length. For 100 units, five lines give 110 and the last 10 are cut, so the text can end in the
// middle of a line.
QString longText(int units) {
    const QString pattern = QStringLiteral("今天我们来聊直播的技巧，首先要准备好稿子。\n");
    QString text;
    while (text.size() < units)
        text += pattern;
    text.truncate(units);
    return text;
}

} // namespace

// Constant-speed scrolling: frame-paced movement, loop and end, steps, the second list.
class TestBoardScrolling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void speedIsPixelsPerSecondWhateverTheFrameRate_data() {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("frameMs");
        QTest::addColumn<double>("pixelsPerSecond");
        // Speeds below 1 are raised to 1, so these two rows expect 0.016 pixels for each 16 ms
        // frame.
        QTest::newRow("zero-counts-as-one") << 0.0 << 16 << 1.0;
        QTest::newRow("half-counts-as-one") << 0.5 << 16 << 1.0;
        QTest::newRow("hundred-at-60-fps") << 100.0 << 16 << 100.0;
        QTest::newRow("hundred-at-30-fps") << 100.0 << 33 << 100.0;
        // At 7 ms a frame this is 0.28 pixels, so an offset rounded to whole pixels would fail
        // here.
        QTest::newRow("forty-at-144-fps") << 40.0 << 7 << 40.0;
    }
    void speedIsPixelsPerSecondWhateverTheFrameRate() {
        QFETCH(double, speed);
        QFETCH(int, frameMs);
        QFETCH(double, pixelsPerSecond);
        BoardRig rig;
        // The fastest row covers under 200 pixels in its 60 frames, so a text of this length keeps
        // the end well out of reach.
        rig.show(longText(20000));
        rig.vm().setCurrentScreenValueAndCurrentFontValueAndDashedTop("vertical", 20, speed, 130);
        rig.vm().play();
        QCOMPARE(rig.vm().playerState(), PlayerState::playing);
        QVERIFY(!rig.vm().beforeFirstPlay());
        rig.frame(frameMs);
        QCOMPARE(rig.list().scrollOffset(), 0.0); // the first frame only records its time
        qreal previous = 0;
        for (int i = 0; i < 60; ++i) {
            rig.frame(frameMs);
            // Turns one frame's movement back into a speed: 3.3 pixels in 33 ms is 100 pixels per
            // second. Checking frame by frame also catches jumps that an average over the run
            // would hide.
            const qreal perSecond = (rig.list().scrollOffset() - previous) / (frameMs / 1000.0);
            QVERIFY2(std::abs(perSecond - pixelsPerSecond) <= pixelsPerSecond * 0.01,
                     qPrintable(QString::number(perSecond)));
            previous = rig.list().scrollOffset();
        }
        QCOMPARE(rig.vm().lastOffset(), rig.list().scrollOffset());
    }

    void endOfScriptStopsOrLoops_data() {
        QTest::addColumn<bool>("loop");
        QTest::newRow("without-loop-stays-at-end") << false;
        QTest::newRow("with-loop-starts-again-at-top") << true;
    }
    void endOfScriptStopsOrLoops() {
        QFETCH(bool, loop);
        BoardRig rig;
        rig.show(longText(300));
        rig.vm().setIsLoop(loop);
        rig.vm().setCurrentScreenValueAndCurrentFontValueAndDashedTop("vertical", 20, 100, 130);
        const qreal end = rig.list().maxScrollExtent();
        QVERIFY(end > 0);
        rig.vm().play();
        if (!loop) {
            // With an end at 400 pixels, 4000 ms / 16 ms gives 250 frames. The 3 extra cover the
            // rounding down, the frame that only records its time, and one to spare.
            rig.frames(int(end / 100.0 * 1000 / 16) + 3);
            QCOMPARE(rig.list().scrollOffset(), end);
            // Reaching the end stops the ticking but not the player state, so the two have to be
            // checked apart.
            QVERIFY(!rig.vm().isTicking());
            QCOMPARE(rig.vm().playerState(), PlayerState::playing);
            rig.frames(5);
            QCOMPARE(rig.list().scrollOffset(), end);
            return;
        }
        // Back at the top: the frame after the jump only records its time, the next moves.
        qreal previous = rig.list().scrollOffset();
        // Runs until the offset drops, which is the jump back to the top. The cap ends the test
        // with a failure rather than a hang if the list never loops.
        for (int i = 0; i < 100000 && rig.list().scrollOffset() >= previous; ++i) {
            previous = rig.list().scrollOffset();
            rig.frame();
        }
        QCOMPARE(rig.list().scrollOffset(), 0.0);
        QVERIFY(rig.vm().isTicking());
        rig.frame();
        QCOMPARE(rig.list().scrollOffset(), 0.0);
        rig.frame();
        // One 16 ms frame at 100 pixels per second is 1.6 pixels.
        QVERIFY(std::abs(rig.list().scrollOffset() - 1.6) < 1e-6);
    }

    void pauseStopsAndAnOldFrameLoopNeverMovesAgain() {
        BoardRig rig;
        rig.show(longText(20000));
        rig.vm().setCurrentScreenValueAndCurrentFontValueAndDashedTop("vertical", 20, 60, 130);
        rig.vm().play();
        rig.frames(10);
        rig.vm().pause();
        QCOMPARE(rig.vm().playerState(), PlayerState::pause);
        const qreal paused = rig.list().scrollOffset();
        QCOMPARE(rig.vm().lastOffset(), paused);
        rig.frames(10);
        QCOMPARE(rig.list().scrollOffset(), paused);
        // Play, pause, play within one frame: one loop moves the list at the set speed.
        rig.vm().play();
        rig.vm().pause();
        rig.vm().play();
        rig.frame();
        rig.frames(10);
        // Ten frames of 16 ms at 60 pixels per second make 9.6 pixels. A loop left over from the
        // first play would add its own movement on top.
        QVERIFY(std::abs(rig.list().scrollOffset() - paused - 10 * 0.016 * 60) < 0.01);
    }

    void pixelStepAnimatesAndKeepsTheState_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("delta");
        QTest::newRow("paused-forward") << false << 50;
        QTest::newRow("paused-back") << false << -50;
        QTest::newRow("playing-forward") << true << 50;
    }
    void pixelStepAnimatesAndKeepsTheState() {
        QFETCH(bool, playing);
        QFETCH(int, delta);
        BoardRig rig;
        rig.show(longText(20000));
        // Starting at 200 leaves room for the step of -50, which would otherwise be cut off at the
        // top.
        rig.list().jumpTo(200);
        // The paused rows play first as well, so that they begin in the pause state and not in
        // stop.
        rig.vm().play();
        rig.frame();
        if (!playing)
            rig.vm().pause();
        const qreal start = rig.list().scrollOffset();
        // The future is kept and awaited later, because the step advances with the frames
        // delivered below.
        Future<Unit> stepped = rig.vm().forwardOrBack(delta);
        // A step taken while playing pauses the player for the length of the animation; playing
        // comes back when the step is done.
        if (playing)
            QCOMPARE(rig.vm().playerState(), PlayerState::pause);
        rig.frames(3, 16);
        QVERIFY(rig.list().isAnimating()); // linear, over 100 ms
        rig.settle();
        QVERIFY(waitFor(stepped).ok());
        // From 200 the rows end at 250, 150 and 250. The compare is exact, so constant-speed
        // scrolling must add nothing during the step.
        QCOMPARE(rig.list().scrollOffset(), start + delta);
        QCOMPARE(rig.vm().playerState(), playing ? PlayerState::playing : PlayerState::pause);
    }

    void keysFollowTheShortcutSwitches() {
        BoardRig rig;
        rig.show(longText(20000));
        ShellShortcutPrefs::ensureLoaded();
        rig.vm().handleOnKeyEvent(Qt::Key_Space);
        QCOMPARE(rig.vm().playerState(), PlayerState::playing);
        rig.vm().handleOnKeyEvent(Qt::Key_Space);
        QCOMPARE(rig.vm().playerState(), PlayerState::pause);
        rig.vm().handleOnKeyEvent(Qt::Key_Down);
        rig.settle();
        // No frame ran between play and pause above, so the list was still at 0 and one Down key
        // accounts for all 50 pixels.
        QCOMPARE(rig.list().scrollOffset(), 50.0);

        QVERIFY(waitFor(ShellShortcutPrefs::setEnabled("board_play_pause", false)).ok());
        QVERIFY(waitFor(ShellShortcutPrefs::setEnabled("board_forward", false)).ok());
        rig.vm().handleOnKeyEvent(Qt::Key_Space);
        rig.vm().handleOnKeyEvent(Qt::Key_Down);
        rig.settle();
        // Both keys were ignored: Space left the state at pause and Down left the offset at 50.
        QCOMPARE(rig.vm().playerState(), PlayerState::pause);
        QCOMPARE(rig.list().scrollOffset(), 50.0);
        rig.vm().handleOnKeyEvent(Qt::Key_Up); // still enabled
        rig.settle();
        QCOMPARE(rig.list().scrollOffset(), 0.0);
    }

    void resetGoesToTopAndPauses() {
        BoardRig rig;
        rig.show(longText(20000));
        rig.vm().play();
        rig.frames(20);
        rig.vm().reset();
        QCOMPARE(rig.list().scrollOffset(), 0.0);
        QCOMPARE(rig.vm().lastOffset(), 0.0);
        QCOMPARE(rig.vm().playerState(), PlayerState::pause);
        // Frames delivered after the reset show that no scrolling loop survived it.
        rig.frames(5);
        QCOMPARE(rig.list().scrollOffset(), 0.0);
    }

    void withoutAListNothingMoves() {
        TestFolders folders;
        ManualClockScope clock;
        TavrinSettingProvider settings;
        // No list is attached to this view model, so play and reset must leave the state at stop
        // and a step must still finish its future instead of waiting for an animation.
        BoardViewModel vm(&settings, PrompterType::board, nullptr, nullptr, nullptr, 0);
        vm._initAISplitText(longText(1000));
        vm.play();
        QCOMPARE(vm.playerState(), PlayerState::stop);
        vm.reset();
        QCOMPARE(vm.playerState(), PlayerState::stop);
        QVERIFY(waitFor(vm.forwardOrBack(50)).ok());
        vm.closeModelView();
    }

    void secondListStartsFromTheTopAfterHalfASecondAndStopsAtItsEnd() {
        BoardRig rig;
        rig.show(longText(100));
        BoardScriptList second(&rig.window());
        second.resize(300, 100);
        second.setTextStyle(BoardListTextStyle{QFont(), 1.5, Qt::AlignLeft});
        second.setSegments({BoardListSegment{longText(400), {}}});
        second.setScrollController(&rig.vm().yuleScrollController());
        second.show();
        second.layOutAll();
        // Moves the list off the top so that the jump back to 0 made by playYule can be seen.
        second.jumpTo(40);
        rig.vm().setCurrentScreenValueAndCurrentFontValueAndDashedTop("vertical", 20, 200, 130);
        Future<Unit> started = rig.vm().playYule();
        QCOMPARE(second.scrollOffset(), 0.0);
        // One millisecond short of the delay nothing ticks yet; the next one completes the 500 ms
        // and starts the scrolling.
        rig.clock().advance(499);
        drainEvents();
        QVERIFY(!rig.vm().isYuleTicking());
        rig.clock().advance(1);
        QVERIFY(waitFor(started).ok());
        QVERIFY(rig.vm().isYuleTicking());
        // Gives the second list its own frames, on the same clock as the rig.
        auto secondFrame = [&] {
            rig.clock().advance(16);
            second.deliverFrame();
        };
        secondFrame();
        QCOMPARE(second.scrollOffset(), 0.0);
        // Each moving frame covers 3.2 pixels at speed 200, and the cap keeps a list that never
        // stops from hanging the test.
        for (int i = 0; i < 1000 && rig.vm().isYuleTicking(); ++i)
            secondFrame();
        QCOMPARE(second.scrollOffset(), second.maxScrollExtent());
        QVERIFY(!rig.vm().isYuleTicking());
    }
};

QTEST_MAIN(TestBoardScrolling)
#include "tst_board_scrolling.moc"
