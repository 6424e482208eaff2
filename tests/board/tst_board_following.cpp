/*
 * Checks how the read position and the scroll offset follow each other. In one direction a step or
 * a recognised text changes the index at once and the list then scrolls until that place meets the
 * guide line; in the other a manual scroll is turned back into an index after a delay. The tests
 * share one pattern: switch to speech mode before showing a script, act, check the index, settle,
 * then compare placeY with guideY. Both ends of the text and odd input are covered as well.
 */
#include "board_rig.h"

#include "core/utils/shell_shortcut_prefs.h"
#include "services/prompter_text_algorithm.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// One line has 32 units, so in a long script the same words come back every 32 places.
const QString kOpening =
    QStringLiteral("今天我们来聊直播的技巧，首先要准备好稿子，然后练习语速和停顿。\n");

QString script(int units) {
    QString text;
    while (text.size() < units)
        text += kOpening;
    // Cuts to the exact length, which the index checks rely on: for 3000 units, 94 lines give 3008
    // and the last 8 are dropped.
    text.truncate(units);
    return text;
}

// A list whose first segment reaching below the guide line has no height yet: a state the
// painted list never reports, which the read-back must survive all the same.
class FlatSegmentList : public BoardScrollClient {
public:
    qreal scrollOffset() const override { return 0; }
    qreal maxScrollExtent() override { return 1000; }
    void jumpTo(qreal) override {}
    Future<Unit> animateTo(qreal, int) override { return Future<Unit>::ready(Unit{}); }
    Future<Unit> animateToItem(int, qreal, int) override { return Future<Unit>::ready(Unit{}); }
    std::optional<QRectF> segmentBox(int segment) override {
        if (segment == 0)
            return QRectF(0, -200, 300, 100); // wholly above the guide line
        return QRectF(0, 140, 300, 0);
    }
    void requestFrame() override {}
};

} // namespace

// Speech following on the board: steps by characters, recognised texts moving the read
// position onto the guide line, and the position read back after a manual scroll.
class TestBoardFollowing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sign of delta sets the direction and its size does not matter: 50 from 100 gives 130.
    // Results are held within the text, so 2990 + 30 stops at 3000 and 10 - 30 at 0.
    void stepsMoveThirtyCharactersWithinTheText_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        QTest::newRow("forward") << 100 << 50 << 130;
        QTest::newRow("back") << 100 << -50 << 70;
        QTest::newRow("zero-counts-as-back") << 100 << 0 << 70;
        QTest::newRow("never-below-zero") << 10 << -50 << 0;
        QTest::newRow("never-beyond-the-end") << 2990 << 50 << 3000;
    }
    void stepsMoveThirtyCharactersWithinTheText() {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, expected);
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(3000));
        // The starts in the table are even, because start / 2 would lose a unit of an odd one.
        rig.vm().forwardOrBack(1, start / 2, 10); // twice the step: to `start`
        QCOMPARE(rig.vm().currentIndex(), start);
        // Ends the first scroll so that the step under test begins from rest.
        rig.settle();
        rig.vm().forwardOrBack(delta);
        QCOMPARE(rig.vm().currentIndex(), expected);
        // The matcher keeps a position of its own; if it lagged behind, the next recognised text
        // would be matched from the wrong place.
        QCOMPARE(rig.vm().algorithm()->position(), expected);
        rig.settle();
        // The end of the text is exempt, as the list scrolls to its bottom there and not to the
        // guide line.
        QVERIFY(std::abs(rig.placeY(expected) - rig.guideY()) < 1.0 || expected == 3000);
    }

    void spaceDoesNothingWhileFollowingSpeech() {
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(3000));
        ShellShortcutPrefs::ensureLoaded();
        rig.vm().handleOnKeyEvent(Qt::Key_Space);
        rig.vm().play();
        // Neither the key nor the direct call may start playback in this mode, while the arrow
        // keys below still step by 30.
        QCOMPARE(rig.vm().playerState(), PlayerState::stop);
        rig.vm().handleOnKeyEvent(Qt::Key_Down);
        QCOMPARE(rig.vm().currentIndex(), 30);
        rig.vm().handleOnKeyEvent(Qt::Key_Up);
        QCOMPARE(rig.vm().currentIndex(), 0);
    }

    // The expected index is the length of the last text. Each result replaces the one before:
    // lengths 1, 2, 3 and 4 end at 4, not at their sum.
    void recognisedTextLandsOnTheGuideLine_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("expected");
        QTest::newRow("growing-utterance") << QStringList{"今", "今天", "今天我", "今天我们"} << 4;
        QTest::newRow("further-in") << QStringList{"今天我们来聊", "今天我们来聊直播的技巧"} << 11;
    }
    void recognisedTextLandsOnTheGuideLine() {
        QFETCH(QStringList, texts);
        QFETCH(int, expected);
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(20000));
        rig.settle();
        for (const QString &text : texts)
            rig.vm().onSpeechResult(text);
        // The index changes with the result itself; only the scrolling needs the frames of settle.
        QCOMPARE(rig.vm().currentIndex(), expected);
        rig.settle();
        QVERIFY2(std::abs(rig.placeY(expected) - rig.guideY()) < 1.0,
                 qPrintable(QString("%1 vs %2").arg(rig.placeY(expected)).arg(rig.guideY())));
    }

    void farPlaceScrollsIntoViewAndAnUnchangedResultDoesNotScroll() {
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(20000));
        rig.vm().forwardOrBack(1, 5000, 10);
        rig.settle();
        QCOMPARE(rig.vm().currentIndex(), 10000);
        QVERIFY(std::abs(rig.placeY(10000) - rig.guideY()) < 1.0);
        // The offset is taken after settling, so the exact comparison below detects even a tiny
        // scroll.
        const qreal offset = rig.list().scrollOffset();
        rig.vm().onSpeechResult(QStringLiteral("完全不在稿子里的话"));
        QVERIFY(!rig.list().isAnimating());
        QCOMPARE(rig.list().scrollOffset(), offset);
    }

    void everythingReadScrollsToTheBottomSpacer() {
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(600));
        // Asks for place 2000 in a text of 600, which is held at the end.
        rig.vm().forwardOrBack(1, 1000, 10);
        rig.settle();
        QCOMPARE(rig.vm().currentIndex(), 600);
        QCOMPARE(rig.list().scrollOffset(), rig.list().maxScrollExtent());
    }

    // The rows fit a line at 130 that stays 24 above the bottom of the box: 100 gives 76, and 20
    // would give -4 and is held at 0. A height of zero is treated like no box.
    void guideLineStaysInsideTheBoard_data() {
        QTest::addColumn<qreal>("boardHeight");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("no-box") << -1.0 << 130.0;
        QTest::newRow("tall-board") << 300.0 << 130.0;
        QTest::newRow("short-board") << 100.0 << 76.0;
        QTest::newRow("twenty-pixels") << 20.0 << 0.0;
        QTest::newRow("zero-height") << 0.0 << 130.0;
    }
    void guideLineStaysInsideTheBoard() {
        QFETCH(qreal, boardHeight);
        QFETCH(qreal, expected);
        BoardRig rig;
        std::optional<QRectF> box;
        // A negative height in the table means no box. The box starts at 40, which the expected
        // values leave out, so the result is relative to the box.
        if (boardHeight >= 0)
            box = QRectF(0, 40, 300, boardHeight);
        QCOMPARE(rig.vm()._effectiveDashedTop(box), expected);
    }

    void manualScrollIsReadBackAfterHalfASecond() {
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(20000));
        rig.list().jumpTo(1234.5);
        // 490 and then 20 more ms lie on either side of the half second, so the test fails if the
        // read-back comes too early or too late.
        rig.advance(490);
        QCOMPARE(rig.vm().currentIndex(), 0);
        rig.advance(20);
        const int index = rig.vm().currentIndex();
        QVERIFY(index > 0);
        QCOMPARE(rig.vm().algorithm()->position(), index);
        // The index read back is the last place not below the guide line, and the one after it is
        // at or past the line, with half a pixel of tolerance.
        QVERIFY(rig.placeY(index) <= rig.guideY() + 0.5);
        QVERIFY(rig.placeY(index + 1) >= rig.guideY() - 0.5);
        QVERIFY(!rig.list().isAnimating()); // the read-back does not scroll
    }

    void readBackFromASegmentWithoutHeightKeepsThePosition() {
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(3000));
        rig.vm().forwardOrBack(1, 50, 10);
        QCOMPARE(rig.vm().currentIndex(), 100);
        FlatSegmentList flat;
        rig.vm().scrollController().attach(&flat);
        rig.vm().onScroll();
        QCOMPARE(rig.vm().currentIndex(), 100);
        // flat is destroyed before the rig, so the controller must let go of it here and get the
        // real list back.
        rig.vm().scrollController().detach(&flat);
        rig.vm().scrollController().attach(&rig.list());
    }

    void closeCancelsAPendingReadBack() {
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(20000));
        rig.list().jumpTo(2000);
        // Closes with 100 ms of the delay gone; the second that follows passes the moment when the
        // read-back was due.
        rig.advance(100);
        rig.vm().closeModelView();
        rig.advance(1000);
        QCOMPARE(rig.vm().currentIndex(), 0);
    }

    void scrollPastTheEndReadsBackWithinTheText() {
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(5000));
        rig.list().jumpTo(rig.list().maxScrollExtent());
        rig.advance(600);
        QCOMPARE(rig.vm().currentIndex(), 5000); // the guide line is below the last line
    }

    void garbageFromTheRecogniserKeepsThePositionInTheText() {
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(script(3000));
        // A fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(11);
        QStringList garbage{QString(), "hello world", "😀😀😀", QString(100000, u'的'),
                            "\n\t ",   "。。。。。"};
        for (int i = 0; i < 300; ++i) {
            QString text;
            // Lengths run from 0 to 39 units and include lone surrogates, which are not valid
            // text.
            for (int j = 0, n = int(random.bounded(40)); j < n; ++j)
                text += QChar(char16_t(random.bounded(0x20, 0xFFFF)));
            garbage << text;
        }
        // None of it is the opening of the script: the position never moves.
        for (const QString &text : garbage) {
            // Checked after each text, since a later one could move the position back and hide an
            // error.
            rig.vm().onSpeechResult(text);
            QCOMPARE(rig.vm().currentIndex(), 0);
        }
        rig.settle();
        QCOMPARE(rig.vm().currentIndex(), 0);
        QCOMPARE(rig.list().scrollOffset(), 0.0);
    }

    void badScriptsKeepTheBoardWorking_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("one-character") << QStringLiteral("好");
        QTest::newRow("english-only")
            << QStringLiteral("Good evening everyone, welcome to the show.");
        QTest::newRow("broken-tags") << QStringLiteral("<b>开头<i>没有<fc color=\"#zz\">结尾</u>");
        QTest::newRow("two-hundred-thousand") << script(200000);
    }
    void badScriptsKeepTheBoardWorking() {
        QFETCH(QString, text);
        BoardRig rig(speechBoard());
        rig.vm().setAIMode();
        rig.show(text);
        // Taken from the board's content and not from the raw text, because the two may differ
        // when there are tags.
        const int length = int(rig.vm().content().size());
        rig.vm().onSpeechResult(QStringLiteral("今天我们"));
        rig.vm().forwardOrBack(50);
        rig.vm().forwardOrBack(-50);
        // Two million places exceed even the longest row, so the index must stop at the length,
        // which is 0 for the empty text.
        rig.vm().forwardOrBack(1, 1000000);
        QCOMPARE(rig.vm().currentIndex(), length);
        rig.settle();
        rig.list().jumpTo(rig.list().maxScrollExtent() / 2);
        rig.advance(600);
        // Read back: the place that sits on the guide line.
        const int index = rig.vm().currentIndex();
        if (length == 0) {
            QCOMPARE(index, 0);
            return;
        }
        // Also guarantees that index + 1, used below, is still a place in the text.
        QVERIFY(index < length);
        QVERIFY(rig.placeY(index) <= rig.guideY() + 0.5);
        QVERIFY(rig.placeY(index + 1) >= rig.guideY() - 0.5);
    }
};

QTEST_MAIN(TestBoardFollowing)
#include "tst_board_following.moc"
