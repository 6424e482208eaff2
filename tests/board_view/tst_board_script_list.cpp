/*
 * Checks the geometry, scrolling, painting and lay-out counts of a BoardScriptList through its
 * public calls and synthetic input. The free functions below supply the expected text height,
 * scripts of a chosen length and a frame loop; slots paired with a _data slot run once per row.
 * Where time matters, a ManualClockScope is set up before the list, and a test moves the clock and
 * then calls deliverFrame(), so the result doesn't depend on the machine's speed. Tests about
 * paint events or idle lay-out show the list or drain the event loop instead.
 */
#include "board_view_fixtures.h"

#include "core/utils/manual_clock.h"
#include "test_support.h"
#include "widgets/board/board_scroll_controller.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

using namespace board_test;

namespace {

// Height of a text laid out the way the list lays it out: 20 px font, 1.5 line height.
qreal expectedHeight(const QString &text, qreal width) {
    QTextLayout layout(text, testFont());
    QTextOption option(Qt::AlignLeft);
    // The line count depends on this mode: a line breaks between words, or inside one that is
    // wider than the column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it has to be set before the next
        // createLine() asks where to go on.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // Only the number of lines counts, not the font's own metrics: three lines give 90 px.
    return lines * 30.0;
}

// Returns exactly the given number of UTF-16 units, cut into segments of 500 with the remainder in
// the last one: 2000 units make four segments, 60000 make 120. The pattern has 24 units, which
// doesn't divide 500, so neighbouring segments start at different places in it.
QStringList longScript(int units) {
    const QString pattern = QStringLiteral("台词提词器Board text, 一行一行地读。");
    QString text;
    while (text.size() < units)
        text += pattern;
    // Whole patterns overshoot: for 2000 units the loop stops at 84 * 24 = 2016, and 16 are cut
    // off.
    text.truncate(units);
    QStringList segments;
    for (int i = 0; i < text.size(); i += 500)
        segments.append(text.mid(i, 500));
    return segments;
}

// Runs frames 16 ms apart until the list's animation ends.
void runFrames(ManualClock &clock, BoardScriptList &list, int maxFrames = 1000) {
    // The cap ends the loop if an animation never finishes, so the caller's checks fail instead of
    // the test hanging. The default 1000 frames are 16 s of clock time; an animation of 1500 ms
    // needs 94.
    for (int i = 0; i < maxFrames && list.isAnimating(); ++i) {
        // The clock moves first, because a frame with an unchanged time stamp doesn't move the
        // list.
        clock.advance(16);
        list.deliverFrame();
    }
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // Holds a reference to the caller's counter, so the counter must outlive this object; the
    // tests declare it just before.
    PaintCounter(QWidget &widget, int &paints)
        : paints_(paints) {
        widget.installEventFilter(this);
    }

protected:
    // The base class returns false, so the event goes on to the widget and it still paints;
    // returning true would swallow the paint that is being counted.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints_;
        return QObject::eventFilter(watched, event);
    }

private:
    int &paints_;
};

} // namespace

// Every test builds its own list, so none depends on what an earlier one left behind.
class TestBoardScriptList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutUsesRealHeightsAndSpacers();
    void clampsAtBothEnds_data();
    void clampsAtBothEnds();
    void scrollBarDragFollowsThumb_data();
    void scrollBarDragFollowsThumb();
    void mirroringFlipsTextAndScrollBar();
    void segmentBoxInWindowCoordinates();
    void animationLandsExactlyOnTarget_data();
    void animationLandsExactlyOnTarget();
    void animationIsLinearInClockTime();
    void endOfScrollReports_data();
    void endOfScrollReports();
    void readGreyingBoundaries_data();
    void readGreyingBoundaries();
    void readGreyingKeepsRunBackground();
    void tallSegmentsAreDrawnToo_data();
    void tallSegmentsAreDrawnToo();
    void bandsOfATallSegmentMeetWithoutASeam();
    void framesAreDeliveredOncePerRequest();
    void movesWithinAPixelAreNotRedrawn();
    void layoutAheadBelowTheViewDrawsNothing();
    void layoutAheadKeepsTheViewStill();
    void resizeDragEndsAtTheFinalLayout();
    void controllerForwardsWhileAttached();
    void badScripts_data();
    void badScripts();
    void framesNearTheTopLayOutOnlyWhatIsSeen();
};

// A slow scroll moves a fraction of a pixel per frame: the list is drawn again only when what
// it shows lands on another pixel, text or scroll bar.
void TestBoardScriptList::movesWithinAPixelAreNotRedrawn() {
    BoardScriptList list;
    // At one 30 px line per segment the content is about 12000 px high, far more than the view, so
    // offsets around 100 aren't clamped.
    setUpList(list, QStringList(400, QStringLiteral("一行台词")));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.jumpTo(100);
    drainEvents();
    int paints = 0;
    PaintCounter counter(list, paints);
    const QImage before = list.grab().toImage();
    // grab() paints the widget through the event filter and raises the count, so counting starts
    // after it.
    paints = 0;
    // The offsets run from 100.1 to 100.4, which all round to 100. Events are drained at each
    // step, otherwise several update requests could merge into one paint.
    for (int step = 1; step <= 4; ++step) {
        list.jumpTo(100 + step * 0.1);
        drainEvents();
    }
    QCOMPARE(paints, 0);
    // The grab comes after the count has been checked, since it adds a paint of its own.
    QCOMPARE(list.grab().toImage(), before);
    paints = 0;
    list.jumpTo(101);
    drainEvents();
    QCOMPARE(paints, 1);
    QVERIFY(list.grab().toImage() != before);
}

// The rest of a long script is laid out while the event loop is idle; at the top of a standing
// board nothing of it is seen, so nothing is drawn for it.
void TestBoardScriptList::layoutAheadBelowTheViewDrawsNothing() {
    BoardScriptList list;
    setUpList(list, longScript(60000));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    int paints = 0;
    PaintCounter counter(list, paints);
    // Guards the test itself: if all 120 segments were already laid out, the loop below would have
    // nothing to watch.
    QVERIFY(list.segmentLayOutCount() < list.segmentCount());
    QElapsedTimer waited;
    waited.start();
    // The time limit turns a stalled lay-out into a failed comparison instead of an endless loop.
    while (list.segmentLayOutCount() < list.segmentCount() && waited.elapsed() < 20000)
        drainEvents();
    // The count also rises when a segment is laid out again, so equality means the work was done
    // without repeats.
    QCOMPARE(list.segmentLayOutCount(), qint64(list.segmentCount()));
    QCOMPARE(paints, 0);
}

void TestBoardScriptList::layoutUsesRealHeightsAndSpacers() {
    BoardScriptList list;
    // At 20 px a character the second text needs 2400 px, so it wraps into several lines even at
    // the full list width.
    const QStringList texts{QStringLiteral("第一段 short"), QString(120, QChar(0x4E2D)),
                            QStringLiteral("x")};
    setUpList(list, texts);
    list.setSpacers(130, 70);
    // Heights of segments not yet seen may be estimates; the sums below hold only once all are
    // real.
    list.layOutAll();
    const qreal width = 300 - 2 * BoardScriptList::kHorizontalMargin;
    qreal top = 130;
    for (int i = 0; i < texts.size(); ++i) {
        // Items are numbered one ahead of segments, because item 0 is the top spacer: segment 0 is
        // item 1, and with three segments item 4 is the bottom spacer.
        QCOMPARE(list.itemTop(i + 1), top);
        const auto box = list.segmentBox(i);
        QVERIFY(box);
        QCOMPARE(box->height(), expectedHeight(texts[i], width));
        top += box->height();
    }
    QVERIFY(list.segmentBox(1)->height() > 30); // the long one wraps
    QCOMPARE(list.itemTop(texts.size() + 1), top);
    QCOMPARE(list.contentHeight(), top + 70);
    // The extent is the content height less the 200 px view, so at the greatest offset the bottom
    // spacer ends at the lower edge.
    QCOMPARE(list.maxScrollExtent(), top + 70 - 200);
}

// Each action is a kind and an amount joined by a colon. A positive wheel amount scrolls towards
// the top, and so does a positive drag, which moves the pointer down.
void TestBoardScriptList::clampsAtBothEnds_data() {
    QTest::addColumn<qreal>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected"); // "top" or "end"
    QTest::newRow("jump above the top") << 100.0 << "jump:-500"
                                        << "top";
    QTest::newRow("jump past the end") << 100.0 << "jump:1e9"
                                       << "end";
    QTest::newRow("wheel up at the top") << 0.0 << "wheel:+2400"
                                         << "top";
    QTest::newRow("wheel down past the end") << 100.0 << "wheel:-99999"
                                             << "end";
    QTest::newRow("drag down past the top") << 40.0 << "drag:+180"
                                            << "top";
    // The start of 1e9 is itself clamped by jumpTo(), which puts the list at its end before the
    // drag begins.
    QTest::newRow("drag up past the end") << 1e9 << "drag:-180"
                                          << "end";
    QTest::newRow("animate past the end") << 0.0 << "animate:1e9"
                                          << "end";
}

void TestBoardScriptList::clampsAtBothEnds() {
    QFETCH(qreal, start);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    ManualClockScope clockScope;
    BoardScriptList list;
    setUpList(list, longScript(3000));
    list.setSpacers(130, 70);
    const qreal maxOffset = list.maxScrollExtent();
    // Makes sure that a start of 40 or 100 lies well inside the range, so that reaching either end
    // is the work of the action.
    QVERIFY(maxOffset > 500);
    list.jumpTo(start);
    const QString kind = action.section(':', 0, 0);
    const double amount = action.section(':', 1).toDouble();
    if (kind == "jump")
        list.jumpTo(amount);
    else if (kind == "wheel")
        sendWheel(list, int(amount));
    else if (kind == "drag")
        drag(list, QPointF(150, 100 - amount / 2), QPointF(150, 100 + amount / 2));
    else {
        // The animation needs frames to get anywhere; the other three kinds must have moved the
        // list by the time their calls return.
        list.animateTo(amount, 200);
        runFrames(clockScope.clock(), list);
    }
    // QCOMPARE allows doubles a tiny relative error, but against 0.0 this leaves no room: the
    // offset must be exactly zero.
    QCOMPARE(list.scrollOffset(), expected == "top" ? 0.0 : maxOffset);
}

void TestBoardScriptList::scrollBarDragFollowsThumb_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("bar on the right") << false;
    QTest::newRow("mirrored: bar on the left") << true;
}

void TestBoardScriptList::scrollBarDragFollowsThumb() {
    QFETCH(bool, mirrored);
    BoardScriptList list;
    setUpList(list, longScript(3000));
    list.setMirrored(mirrored);
    const qreal maxOffset = list.maxScrollExtent();
    const QRectF thumb = list.scrollBarThumb();
    QCOMPARE(thumb.width(), BoardScriptList::kScrollBarThickness);
    // The thumb's rectangle is given unmirrored: its right edge is 300 in both rows. Only the
    // point to grab changes sides, from x 298 to x 1.
    QCOMPARE(thumb.right(), 300.0);
    // The thumb's top can move from 0 to this value while the offset goes from 0 to its maximum.
    // With a 40 px thumb the travel is 160 px, so dragging by 80 must scroll half way.
    const qreal travel = 200 - thumb.height();
    const qreal barX = mirrored ? 1 : 298;
    const QPointF grab(barX, thumb.center().y());
    drag(list, grab, grab + QPointF(0, travel / 2));
    QVERIFY(qAbs(list.scrollOffset() - maxOffset / 2) < 0.5);
    QVERIFY(qAbs(list.scrollBarThumb().top() - travel / 2) < 0.5);
    // The thumb has moved, so its centre is read again before it is grabbed. The pointer ends far
    // below the view, and the offset must stop at the maximum.
    drag(list, QPointF(barX, list.scrollBarThumb().center().y()), QPointF(barX, 5000));
    QCOMPARE(list.scrollOffset(), maxOffset);
}

void TestBoardScriptList::mirroringFlipsTextAndScrollBar() {
    BoardScriptList list;
    // Three letters stay in the left half of the line, so mirrored they must lie wholly in the
    // right half.
    setUpList(list, {QStringLiteral("WWW")});
    // With no top spacer the text fills the rows 0 to 29. The content is 40 px high and fits the
    // 200 px view, yet the bar is expected to be drawn.
    list.setSpacers(0, 10);
    const QRect text(0, 0, 300, 30);
    const PixelCounts plain = countPixels(render(list), text);
    QVERIFY(plain.red > 0);
    QVERIFY(plain.maxRedX < 150);
    QVERIFY(isBarColour(render(list).pixel(298, 5)));

    list.setMirrored(true);
    const QImage mirrored = render(list);
    const PixelCounts flipped = countPixels(mirrored, text);
    QVERIFY(flipped.minRedX > 150);
    // Mirroring sends column x to 299 - x: if the rightmost red pixel is at 60, the leftmost one
    // must now be at 239, give or take a pixel.
    QVERIFY(qAbs(flipped.minRedX - (299 - plain.maxRedX)) <= 1);
    QVERIFY(isBarColour(mirrored.pixel(1, 5)));
    QVERIFY(!isBarColour(mirrored.pixel(298, 5)));
}

void TestBoardScriptList::segmentBoxInWindowCoordinates() {
    QWidget window;
    window.resize(400, 300);
    BoardScriptList list(&window);
    // The list is moved off the window's corner so that list and window coordinates differ;
    // otherwise a missing offset would go unnoticed.
    list.move(40, 25);
    setUpList(list, longScript(2000));
    list.setSpacers(130, 70);
    const qreal top2 = list.itemTop(3);
    list.jumpTo(200);
    const auto box = list.segmentBox(2);
    QVERIFY(box);
    // Segment 2 is item 3. Its top in the content, less the scroll offset, gives its place in the
    // list; the list's own y of 25 makes that a window coordinate.
    QCOMPARE(box->top(), 25 + top2 - 200);
    QCOMPARE(box->left(), 40 + BoardScriptList::kHorizontalMargin);
    QCOMPARE(box->width(), 300 - 2 * BoardScriptList::kHorizontalMargin);
    // An index before the first or after the last segment gives an empty result, not a box.
    QVERIFY(!list.segmentBox(-1));
    QVERIFY(!list.segmentBox(list.segmentCount()));
}

// The target offset is the item's top plus pointY, so a negative pointY leaves that much room
// above the point: -130 puts it 130 px below the view's upper edge.
void TestBoardScriptList::animationLandsExactlyOnTarget_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<qreal>("pointY");
    QTest::addColumn<int>("durationMs");
    QTest::newRow("middle of a segment onto the guide line") << 3 << -130.0 + 17.25 << 1500;
    // Item 1 starts at 130, below the top spacer, so the target is 0, where the list already
    // stands.
    QTest::newRow("first segment, short animation") << 1 << -130.0 << 10;
    // The bottom spacer is 70 px high and the view 200 px, so its top can't reach the upper edge
    // and the target is clamped to the maximum.
    QTest::newRow("bottom spacer") << 5 << 0.0 << 1500;
    // Frames come at multiples of 16 ms, so the last one is at 112 ms, past the end at 101 ms; the
    // list must not run on beyond the target.
    QTest::newRow("duration not a multiple of the frame") << 4 << 3.3 << 101;
    QTest::newRow("no duration jumps") << 2 << 0.0 << 0;
}

void TestBoardScriptList::animationLandsExactlyOnTarget() {
    QFETCH(int, item);
    QFETCH(qreal, pointY);
    QFETCH(int, durationMs);
    ManualClockScope clockScope;
    BoardScriptList list;
    setUpList(list, longScript(2000)); // four segments
    list.setSpacers(130, 70);
    const qreal expected = std::clamp(list.itemTop(item) + pointY, 0.0, list.maxScrollExtent());
    const Future<Unit> done = list.animateToItem(item, pointY, durationMs);
    runFrames(clockScope.clock(), list);
    QCOMPARE(list.scrollOffset(), expected);
    // All frames have been delivered by hand at this point, so the future must complete without
    // further clock time.
    QVERIFY(waitFor(done).ok());
}

void TestBoardScriptList::animationIsLinearInClockTime() {
    ManualClockScope clockScope;
    BoardScriptList list;
    setUpList(list, longScript(3000));
    list.jumpTo(100);
    list.animateTo(700, 1000);
    clockScope.clock().advance(250);
    list.deliverFrame();
    // 600 px in 1000 ms: after 250 ms the list has gone 150 px from its start at 100. After 750 ms
    // it has gone 450 px, which gives the 550 below.
    QCOMPARE(list.scrollOffset(), 250.0);
    clockScope.clock().advance(500); // one long frame: the distance follows the time
    list.deliverFrame();
    QCOMPARE(list.scrollOffset(), 550.0);
    list.deliverFrame(); // same time stamp: no movement
    QCOMPARE(list.scrollOffset(), 550.0);
    clockScope.clock().advance(300);
    list.deliverFrame();
    QCOMPARE(list.scrollOffset(), 700.0);
    QVERIFY(!list.isAnimating());
}

void TestBoardScriptList::endOfScrollReports_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("taps");
    QTest::newRow("jump") << "jump" << 1 << 0;
    QTest::newRow("jump to where it is") << "jump-same" << 0 << 0;
    QTest::newRow("animation reports once, at its end") << "animate" << 1 << 0;
    QTest::newRow("replaced animation reports once") << "animate-twice" << 1 << 0;
    QTest::newRow("animation interrupted by a drag") << "animate-drag" << 1 << 0;
    QTest::newRow("wheel step") << "wheel" << 1 << 0;
    QTest::newRow("wheel at the top") << "wheel-top" << 0 << 0;
    QTest::newRow("drag reports at release") << "drag" << 1 << 0;
    // Played as a press and a release at the same point, which must give one tap and no report.
    QTest::newRow("tap is no scroll") << "tap" << 0 << 1;
}

void TestBoardScriptList::endOfScrollReports() {
    QFETCH(QString, action);
    QFETCH(int, reports);
    QFETCH(int, taps);
    ManualClockScope clockScope;
    BoardScriptList list;
    setUpList(list, longScript(3000));
    list.jumpTo(300);
    // The spies are created after the jump to 300, so its report isn't counted.
    QSignalSpy ended(&list, &BoardScriptList::scrollEnded);
    QSignalSpy tapped(&list, &BoardScriptList::tapped);
    if (action == "jump")
        list.jumpTo(10);
    else if (action == "jump-same")
        list.jumpTo(300);
    else if (action.startsWith("animate")) {
        list.animateTo(900, 500);
        clockScope.clock().advance(100);
        list.deliverFrame();
        // 100 of 500 ms have passed and the list is on its way, so nothing may be reported yet.
        QCOMPARE(ended.count(), 0);
        if (action == "animate-twice")
            list.animateTo(50, 300);
        // The drag takes the list over in mid-animation; the one report expected has to cover both
        // movements.
        if (action == "animate-drag")
            drag(list, QPointF(100, 150), QPointF(100, 60));
        runFrames(clockScope.clock(), list);
    } else if (action == "wheel")
        sendWheel(list, -120);
    else if (action == "wheel-top") {
        list.jumpTo(0);
        // The jump to 0 makes a report of its own, which must not count for the wheel step.
        ended.clear();
        sendWheel(list, 120);
    } else if (action == "drag")
        drag(list, QPointF(100, 150), QPointF(100, 60));
    else
        drag(list, QPointF(100, 150), QPointF(100, 150));
    QCOMPARE(ended.count(), reports);
    QCOMPARE(tapped.count(), taps);
}

// The read index counts characters across segments, six in each here: 6 falls exactly between the
// two, and 9 is the third character boundary inside the second.
void TestBoardScriptList::readGreyingBoundaries_data() {
    QTest::addColumn<int>("readIndex");
    QTest::addColumn<bool>("firstRed");
    QTest::addColumn<bool>("firstGrey");
    QTest::addColumn<bool>("secondRed");
    QTest::addColumn<bool>("secondGrey");
    QTest::newRow("nothing read") << 0 << true << false << true << false;
    QTest::newRow("first segment read") << 6 << false << true << true << false;
    QTest::newRow("split inside the second") << 9 << false << true << true << true;
    QTest::newRow("everything read") << 12 << false << true << false << true;
    QTest::newRow("beyond the text") << 500 << false << true << false << true;
}

void TestBoardScriptList::readGreyingBoundaries() {
    QFETCH(int, readIndex);
    QFETCH(bool, firstRed);
    QFETCH(bool, firstGrey);
    QFETCH(bool, secondRed);
    QFETCH(bool, secondGrey);
    BoardScriptList list;
    // Both texts fit on one line, so the first lies in the rows 0 to 29 and the second in 30 to
    // 59.
    setUpList(list, {QStringLiteral("MMMMMM"), QStringLiteral("MMMMMM")});
    list.setReadIndex(readIndex);
    const QImage image = render(list);
    const PixelCounts first = countPixels(image, QRect(0, 0, 300, 30));
    const PixelCounts second = countPixels(image, QRect(0, 30, 300, 30));
    QCOMPARE(first.red > 20, firstRed);
    QCOMPARE(first.grey > 20, firstGrey);
    QCOMPARE(second.red > 20, secondRed);
    QCOMPARE(second.grey > 20, secondGrey);
    if (secondRed && secondGrey)
        QVERIFY(second.maxGreyX < second.minRedX); // read head left of the unread tail
}

void TestBoardScriptList::readGreyingKeepsRunBackground() {
    BoardScriptList list;
    // Sets the list up without text; the formatted segment that follows can't be given as a plain
    // string.
    setUpList(list, {});
    QTextCharFormat marked;
    marked.setBackground(QColor(0, 0, 255));
    marked.setFontWeight(700);
    list.setSegments({BoardListSegment{QStringLiteral("MMMM"), {{0, 4, marked}}}});
    // The run covers characters 0 to 3, so this index cuts it in two: the first half must turn
    // grey while keeping the rest of the run's format.
    list.setReadIndex(2);
    const QImage image = render(list);
    const PixelCounts counts = countPixels(image, QRect(0, 0, 300, 30));
    QVERIFY(counts.grey > 10);
    QVERIFY(counts.red > 10);
    QVERIFY(counts.maxGreyX < counts.minRedX);
    // The run's background stays under the read head.
    const QRgb underHead = image.pixel(BoardScriptList::kHorizontalMargin + 1, 12);
    // The sampled point may fall on a stroke of the first letter or beside it, so grey is accepted
    // as well as the blue background.
    QVERIFY(qBlue(underHead) > 200 || isGrey(underHead));
}

void TestBoardScriptList::tallSegmentsAreDrawnToo_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("plain") << false;
    QTest::newRow("mirrored") << true;
}

// 500 wide characters in a 60 px column make one segment of several thousand pixels.
void TestBoardScriptList::tallSegmentsAreDrawnToo() {
    QFETCH(bool, mirrored);
    BoardScriptList list;
    setUpList(list, {QString(500, QChar(0x4E2D))}, QSize(90, 200));
    list.setMirrored(mirrored);
    // Half way through the text, thousands of pixels from both ends, so the first view holds
    // nothing but read text and the last one nothing but unread text.
    list.setReadIndex(250);
    // Three characters a line make 167 lines, 5010 px in all.
    QVERIFY(list.segmentBox(0)->height() > 4096);
    const PixelCounts top = countPixels(render(list), QRect(0, 0, 90, 200));
    QVERIFY(top.grey > 20);
    QCOMPARE(top.red, 0);
    list.jumpTo(list.maxScrollExtent());
    const PixelCounts bottom = countPixels(render(list), QRect(0, 0, 90, 200));
    QVERIFY(bottom.red > 20);
    QCOMPARE(bottom.grey, 0);
}

// Each frame copies a tall segment from images of its bands; where two bands meet inside a line
// of text, the frame shows what setting the text straight into the list shows.
void TestBoardScriptList::bandsOfATallSegmentMeetWithoutASeam() {
    BoardScriptList list;
    setUpList(list, {QString(500, QChar(0x4E2D))}, QSize(90, 200));
    for (const qreal offset : {0.0, 500.0, 1003.0, 2500.0}) {
        list.jumpTo(offset);
        // Rendering once at another width makes 90 a new width again, so the next frame sets the
        // text directly and the one after it copies from the images.
        list.resize(91, 200);
        render(list);
        list.resize(90, 200);
        const QImage direct = render(list); // the first frame of a new width sets the text
        const QImage copied = render(list);
        // Equal sizes are checked first, because the loops read both images at the same
        // coordinates.
        QCOMPARE(copied.size(), direct.size());
        int differing = 0;
        for (int y = 0; y < direct.height(); ++y)
            for (int x = 0; x < direct.width(); ++x)
                differing += direct.pixel(x, y) != copied.pixel(x, y);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ at offset %2")
                                                .arg(differing)
                                                .arg(offset)));
        // Two blank frames would also be equal, so the text must really be there.
        QVERIFY(countPixels(copied, copied.rect()).red > 20);
    }
}

void TestBoardScriptList::framesAreDeliveredOncePerRequest() {
    ManualClockScope clockScope;
    BoardScriptList list;
    setUpList(list, {QStringLiteral("a")});
    QSignalSpy ticks(&list, &BoardScriptList::frameTick);
    // No frame has been requested yet, so this delivery must not produce a tick.
    list.deliverFrame();
    QCOMPARE(ticks.count(), 0);
    // Two requests before a frame share that frame: the first delivery below uses them up, and the
    // second finds nothing to do.
    list.requestFrame();
    list.requestFrame();
    clockScope.clock().advance(16);
    list.deliverFrame();
    list.deliverFrame();
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(ticks.at(0).at(0).toLongLong(), clockScope.clock().monotonicUs());
}

void TestBoardScriptList::layoutAheadKeepsTheViewStill() {
    BoardScriptList list;
    setUpList(list, longScript(60000));
    list.setSpacers(130, 70);
    // The segments above this offset still have estimated heights. When one that was taken as 900
    // px proves to be 960, the offset must grow by 60 to keep the same text in view.
    list.jumpTo(20000);
    render(list); // the first paint at a width sets the text without images
    const QImage before = render(list);
    const qreal offsetBefore = list.scrollOffset();
    drainEvents();
    // Stops at the first change of the offset; the cap keeps the loop finite if none comes.
    for (int i = 0; i < 200 && list.scrollOffset() == offsetBefore; ++i)
        drainEvents();
    QVERIFY(list.scrollOffset() != offsetBefore); // estimates above were replaced
    // The text stays pixel for pixel; only the scroll bar's thumb follows the real length.
    const QRect text(0, 0, 300 - 4, 200);
    QCOMPARE(render(list).copy(text), before.copy(text));
}

// Each step of a resize drag lays out only what is seen at its width; once the width holds, the
// rest follows, and the list ends as one shown at that width from the start.
void TestBoardScriptList::resizeDragEndsAtTheFinalLayout() {
    ManualClockScope clockScope;
    const QStringList script = longScript(20000);
    BoardScriptList list;
    setUpList(list, script, QSize(300, 200));
    list.setSpacers(50, 150);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    render(list);
    const qint64 start = list.segmentLayOutCount();
    for (int step = 1; step <= 25; ++step) {
        list.resize(300 + 4 * step, 200 + 3 * step);
        render(list);
        drainEvents();
    }
    // The script has 40 segments, so laying out everything at each of the 25 steps would make 1000
    // lay-outs; fewer than 75 are allowed.
    QVERIFY2(list.segmentLayOutCount() - start < 3 * 25,
             qPrintable(QString::number(list.segmentLayOutCount() - start)));
    // The manual clock stood still during the drag, so the pause that shows the width is holding
    // has to be made here.
    clockScope.clock().advance(200);
    for (int i = 0; i < 100 && list.segmentLayOutCount() - start < 25 + script.size(); ++i)
        drainEvents();

    BoardScriptList fresh;
    setUpList(fresh, script, list.size());
    fresh.setSpacers(50, 150);
    fresh.layOutAll();
    QCOMPARE(list.contentHeight(), fresh.contentHeight()); // every height is the real one
    // The first paint at a width sets the text directly, so both lists are rendered once before
    // the comparison, which then sets like against like.
    render(fresh);
    render(list);
    QCOMPARE(render(list), render(fresh));
}

void TestBoardScriptList::controllerForwardsWhileAttached() {
    ManualClockScope clockScope;
    BoardScrollController controller;
    QVERIFY(!controller.hasClients());
    QVERIFY(waitFor(controller.animateToItem(1, 0, 100)).ok()); // nothing attached: done at once
    QSignalSpy offsets(&controller, &BoardScrollController::offsetChanged);
    QSignalSpy ended(&controller, &BoardScrollController::scrollEnded);
    QSignalSpy ticks(&controller, &BoardScrollController::frameTick);
    {
        // The list lives in an inner scope so that it is destroyed before the controller, and its
        // destruction alone must detach it.
        BoardScriptList list;
        setUpList(list, longScript(2000));
        list.setScrollController(&controller);
        QVERIFY(controller.hasClients());
        controller.jumpTo(40);
        QCOMPARE(list.scrollOffset(), 40.0);
        // The spies listen to the controller, so one jump must be passed on as one change of
        // offset and one end of scroll.
        QCOMPARE(offsets.count(), 1);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(controller.maxScrollExtent(), list.maxScrollExtent());
        controller.requestFrame();
        list.deliverFrame();
        QCOMPARE(ticks.count(), 1);
    }
    QVERIFY(!controller.hasClients());
    // With no list attached the offset reads 0, not the last value of 40.
    QCOMPARE(controller.offset(), 0.0);
}

void TestBoardScriptList::badScripts_data() {
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QSize>("size");
    QTest::newRow("empty script") << QStringList() << QSize(300, 200);
    QTest::newRow("one empty segment") << QStringList{QString()} << QSize(300, 200);
    QTest::newRow("one character") << QStringList{QStringLiteral("字")} << QSize(300, 200);
    QTest::newRow("zero height") << longScript(1000) << QSize(300, 0);
    QTest::newRow("narrower than the margins") << longScript(1000) << QSize(10, 200);
    QTest::newRow("200000 characters") << longScript(200000) << QSize(600, 800);
}

void TestBoardScriptList::badScripts() {
    QFETCH(QStringList, segments);
    QFETCH(QSize, size);
    ManualClockScope clockScope;
    BoardScriptList list;
    setUpList(list, segments, size);
    // The bottom spacer is the rest of the view below 130, but at least 10: 70 for a height of
    // 200, 670 for 800 and 10 for 0.
    list.setSpacers(130, std::max(size.height() - 130, 10));
    list.setReadIndex(segments.join(QString()).size() / 2);
    render(list);
    const int n = int(segments.size());
    const qreal maxOffset = list.maxScrollExtent();
    QVERIFY(maxOffset >= 0);
    QCOMPARE(list.contentHeight() - size.height() <= 0 ? 0.0 : maxOffset,
             std::max(list.contentHeight() - size.height(), 0.0));
    // Scroll the end of the last segment onto the guide line, then the bottom spacer.
    const qreal lastHeight = n ? list.segmentBox(n - 1)->height() : 0;
    // For the empty script this is item 0, the top spacer, with a height of 0, so the target of
    // -130 is clamped to 0.
    list.animateToItem(n, lastHeight - 130, 1500);
    runFrames(clockScope.clock(), list);
    QCOMPARE(list.scrollOffset(), std::clamp(list.itemTop(n) + lastHeight - 130, 0.0, maxOffset));
    list.animateToItem(n + 1, -130, 10);
    runFrames(clockScope.clock(), list);
    QCOMPARE(list.scrollOffset(), std::clamp(list.itemTop(n + 1) - 130, 0.0, maxOffset));
    // How far these two go differs from script to script, so only the range of the offset is
    // checked after them.
    sendWheel(list, -1200);
    drag(list, QPointF(5, 5), QPointF(5, 500));
    render(list);
    QVERIFY(list.scrollOffset() >= 0 && list.scrollOffset() <= maxOffset);
    QCOMPARE(bool(list.segmentBox(0)), n > 0);
}

// A constant-speed frame or a short step near the top of a long script needs only the visible
// segments; near the end the extent is exact.
void TestBoardScriptList::framesNearTheTopLayOutOnlyWhatIsSeen() {
    ManualClockScope clockScope;
    BoardScriptList list;
    setUpList(list, longScript(50000), QSize(600, 400));
    render(list);
    const qint64 shown = list.segmentLayOutCount();
    // The script has 100 segments; the first picture may lay out fewer than 10 of them.
    QVERIFY(shown > 0 && shown < 10);
    const qreal estimate = list.maxScrollExtentNear(0);
    list.animateTo(20, 100);
    runFrames(clockScope.clock(), list);
    QCOMPARE(list.scrollOffset(), 20.0);
    QVERIFY(list.segmentLayOutCount() - shown < 5);
    // More than four views of 400 px lie between the top and the end, so the frames near the top
    // can't have needed the last segments.
    QVERIFY(estimate > 4 * 400);

    // Asking for the extent from a point close to the end forces the remaining lay-outs, which
    // replace the estimate with the real length.
    const qreal exact = list.maxScrollExtentNear(estimate - 400);
    QVERIFY(list.segmentLayOutCount() >= list.segmentCount()); // every segment, for once
    QCOMPARE(exact, list.maxScrollExtent());
    list.jumpTo(exact + 100);
    QCOMPARE(list.scrollOffset(), exact);
}

// The class has Q_OBJECT and is declared in a .cpp file, so the moc output has to be included
// after it.
QTEST_MAIN(TestBoardScriptList)
#include "tst_board_script_list.moc"
