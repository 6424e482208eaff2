/*
 * Checks the board's text view and guide line by drawing them off screen and comparing pixels,
 * list geometry and callback counts with known values. Most tests fill the public fields of a stub
 * view model, build a widget on a reference to it, size it, pass a look to setConfig and then
 * measure. The widget goes on consulting the view model after it is built, so the view model is
 * declared first and outlives it. Two tests stop earlier, at the segments built from the view
 * model, to check text, styles and index mapping without drawing.
 */
#include "board_view_fixtures.h"

#include "core/utils/de_bouncer.h"
#include "core/utils/manual_clock.h"
#include "test_support.h"
#include "widgets/board/board_text_segments.h"
#include "widgets/board/widget_ai_word_render.h"
#include "widgets/board/widget_xu_xian_render.h"

#include <QPainter>
#include <QTest>

using namespace board_test;

namespace {

// The engine's side of the text view, with the real debouncer.
class TestViewModel : public BoardTextViewModel {
public:
    QStringList segmentTexts;
    QList<QList<BoardStyleRun>> runs;
    // Counts UTF-16 units through all segments in a row: with two segments of six letters, 6 is
    // the end of the first and 12 the end of the second.
    int index = 0;
    bool ai = false;
    bool halfScreen = false;
    // Tests that sample pixels from row 0 set this to 0, because the first segment starts at this
    // height while the list is unscrolled.
    qreal top = 130;
    int onScrollCalls = 0;
    BoardScrollController controller;
    // The wait in milliseconds; the scroll test advances its clock by 499 and then 1 to hit it
    // exactly.
    DeBouncer debouncer{500};

    const QStringList &segments() const override { return segmentTexts; }
    const QList<QList<BoardStyleRun>> &styledRuns() const override { return runs; }
    // `runs` may be shorter than `segmentTexts`, so the bounds check lets tests without styles
    // leave it empty. An empty inner list also means a plain segment.
    bool hasStyledChunk(int i) const override {
        return i >= 0 && i < runs.size() && !runs[i].isEmpty();
    }
    int currentIndex() const override { return index; }
    bool isAI() const override { return ai; }
    bool isHalfScreen() const override { return halfScreen; }
    qreal dashedTop() const override { return top; }
    BoardScrollController &scrollController() override { return controller; }
    void debounceScroll(std::function<void()> action) override { debouncer.debounce(action); }
    void onScroll() override { ++onScrollCalls; }
};

// Size 20 at line height 1.5 gives lines of 20 × 1.5 = 30 px, which is why the pixel tests look at
// bands 30 or 60 rows high.
BoardTextLook redLook(const QString &align = QStringLiteral("left")) {
    BoardTextLook look;
    look.fontColor = Qt::red;
    look.fontSize = 20;
    look.lineHeight = 1.5;
    look.alignType = align;
    return look;
}

// With no colour given, `color` stays an empty optional and the run takes the board's own text
// colours. Italic, underline and background are left for the caller to set.
BoardStyleRun run(const QString &text, bool bold = false, std::optional<QColor> color = {}) {
    BoardStyleRun styled;
    styled.text = text;
    styled.bold = bold;
    styled.color = color;
    return styled;
}

// Changes the widget's palette for good: an opaque black ground makes every lit pixel come from
// what is drawn on it. grab() draws the widget without it having to be shown, and RGB32 leaves no
// alpha to account for when pixels are classified.
QImage renderBoard(WidgetAiWordRender &render) {
    QPalette palette = render.palette();
    palette.setColor(QPalette::Window, Qt::black);
    render.setPalette(palette);
    render.setAutoFillBackground(true);
    return render.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Qt Test runs the slots as tests, and a slot ending in `_data` fills the table of rows for the
// test it is named after. Each test builds its own view model and widgets, so nothing carries over
// between rows.
class TestBoardRenderers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readPartIsGreyedOnlyInSpeechMode_data();
    void readPartIsGreyedOnlyInSpeechMode();
    void styledReadSplitsInsideABoldRun();
    void readIndexSkipsUnitsOutsideTheBasicPlane_data();
    void readIndexSkipsUnitsOutsideTheBasicPlane();
    void runsBecomeFormats();
    void spacersFollowGuideLineAndHeight_data();
    void spacersFollowGuideLineAndHeight();
    void widthInHalfScreen_data();
    void widthInHalfScreen();
    void alignmentAndMirror_data();
    void alignmentAndMirror();
    void scrollEndsReachTheReadBack();
    void guideLinePlacement_data();
    void guideLinePlacement();
    void guideLineIsTintedDashes();
    void listOnItsBackgroundLooksAsOverIt_data();
    void listOnItsBackgroundLooksAsOverIt();
};

void TestBoardRenderers::readPartIsGreyedOnlyInSpeechMode_data() {
    QTest::addColumn<bool>("ai");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("red");
    QTest::newRow("position 0: nothing grey") << true << 0 << false << true;
    QTest::newRow("position at the end: all grey") << true << 12 << true << false;
    QTest::newRow("half read") << true << 6 << true << true;
    // The same position as the all-grey row, so only the mode can account for the different
    // result.
    QTest::newRow("constant speed draws nothing read") << false << 12 << false << true;
}

void TestBoardRenderers::readPartIsGreyedOnlyInSpeechMode() {
    QFETCH(bool, ai);
    QFETCH(int, index);
    QFETCH(bool, grey);
    QFETCH(bool, red);
    TestViewModel viewModel;
    viewModel.segmentTexts = {QStringLiteral("MMMMMM"), QStringLiteral("MMMMMM")};
    viewModel.ai = ai;
    viewModel.index = index;
    viewModel.top = 0;
    WidgetAiWordRender render(viewModel);
    render.resize(300, 200);
    render.setConfig(redLook());
    // With the guide line at 0, the two one-line segments take rows 0 to 29 and 30 to 59, so this
    // area holds both.
    const PixelCounts counts = countPixels(renderBoard(render), QRect(0, 0, 300, 60));
    QCOMPARE(counts.grey > 20, grey);
    QCOMPARE(counts.red > 20, red);
}

void TestBoardRenderers::styledReadSplitsInsideABoldRun() {
    TestViewModel viewModel;
    viewModel.segmentTexts = {QStringLiteral("MMMMMM")};
    // The runs join up to the segment's text: two plain letters, then four bold green ones. Index
    // 4 therefore falls two letters into the bold run, which must be drawn half grey and half
    // green.
    viewModel.runs = {
        {run(QStringLiteral("MM")), run(QStringLiteral("MMMM"), true, QColor(Qt::green))}};
    viewModel.ai = true;
    viewModel.index = 4; // inside the bold run
    viewModel.top = 0;
    WidgetAiWordRender render(viewModel);
    render.resize(300, 200);
    render.setConfig(redLook());
    QCOMPARE(render.list().readIndex(), 4);
    const QImage image = renderBoard(render);
    int green = 0;
    int minGreenX = INT_MAX;
    for (int y = 0; y < 30; ++y)
        for (int x = 4; x < 296; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A neutral grey has equal channels, so one bright enough to pass the green limit
            // fails the red one. Read text is thus not mistaken for the green tail.
            if (qGreen(pixel) > 150 && qRed(pixel) < 90) {
                ++green;
                minGreenX = std::min(minGreenX, x);
            }
        }
    const PixelCounts counts = countPixels(image, QRect(0, 0, 300, 30));
    QVERIFY(green > 10);     // the unread tail in the run's colour
    QCOMPARE(counts.red, 0); // the plain head is read: grey, not the font colour
    QVERIFY(counts.grey > 10);
    QVERIFY(counts.maxGreyX < minGreenX);
}

// `index` counts units of the original texts, `listIndex` units of the drawn text. The emoji is a
// surrogate pair, two units that are not drawn, so 1, 2 and 3 all map to 1. Index 5 has passed a,
// b and c and maps to 3. Values outside the text are clamped to 0 and to the drawn length, 4.
void TestBoardRenderers::readIndexSkipsUnitsOutsideTheBasicPlane_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("listIndex");
    // Segments "a😀b" (4 units, drawn as "ab") and "cd".
    QTest::newRow("before the emoji") << 1 << 1;
    QTest::newRow("inside the emoji") << 2 << 1;
    QTest::newRow("after the emoji") << 3 << 1;
    QTest::newRow("end of the first segment") << 4 << 2;
    QTest::newRow("inside the second") << 5 << 3;
    QTest::newRow("end") << 6 << 4;
    QTest::newRow("beyond the segments") << 99 << 4;
    QTest::newRow("negative") << -5 << 0;
}

void TestBoardRenderers::readIndexSkipsUnitsOutsideTheBasicPlane() {
    QFETCH(int, index);
    QFETCH(int, listIndex);
    TestViewModel viewModel;
    viewModel.segmentTexts = {QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + u'b',
                              QStringLiteral("cd")};
    const BoardTextSegments segments = BoardTextSegments::build(viewModel);
    QCOMPARE(segments.segments().at(0).text, QStringLiteral("ab"));
    QCOMPARE(segments.listReadIndex(index), listIndex);
}

void TestBoardRenderers::runsBecomeFormats() {
    TestViewModel viewModel;
    BoardStyleRun marked =
        run(QStringLiteral("x") + QString::fromUcs4(U"\U0001F600"), true, QColor(0xFF112233));
    marked.italic = true;
    marked.underline = true;
    marked.background = QColor(0xFF445566);
    viewModel.segmentTexts = {QStringLiteral("ab") + marked.text, QStringLiteral("plain")};
    // Covers an empty run between two real ones, and a second segment whose run list is empty and
    // which must come out plain.
    viewModel.runs = {{run(QStringLiteral("ab")), run(QString()), marked}, {}};
    const BoardTextSegments segments = BoardTextSegments::build(viewModel);
    const BoardListSegment &first = segments.segments().at(0);
    QCOMPARE(first.text, QStringLiteral("abx"));
    QCOMPARE(first.formats.size(), 2); // the empty run is skipped
    const QTextLayout::FormatRange &range = first.formats.at(1);
    // Ranges count in the filtered text: "ab" takes 0 and 1, the empty run takes nothing, and the
    // marked run starts at 2. Its length is 1 although its source has three units, since the
    // emoji's two are dropped.
    QCOMPARE(range.start, 2);
    QCOMPARE(range.length, 1);
    QCOMPARE(range.format.fontWeight(), 700);
    QVERIFY(range.format.fontItalic());
    QVERIFY(range.format.fontUnderline());
    QCOMPARE(range.format.foreground().color(), QColor(0xFF112233));
    QCOMPARE(range.format.background().color(), QColor(0xFF445566));
    // A run without colour or background must leave the brush unset; a fixed brush here would pin
    // a colour that the board's look and the read position should decide.
    QVERIFY(!first.formats.at(0).format.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(segments.segments().at(1).formats.isEmpty());
}

// The expected bottom space is the height less the guide line's top, but at least 10: 800 − 130 =
// 670, while 100 − 130 = −30 becomes 10.
void TestBoardRenderers::spacersFollowGuideLineAndHeight_data() {
    QTest::addColumn<qreal>("height");
    QTest::addColumn<qreal>("dashedTop");
    QTest::addColumn<qreal>("bottom");
    QTest::newRow("window 100 high, guide line 130: 10 px") << 100.0 << 130.0 << 10.0;
    QTest::newRow("window 800 high") << 800.0 << 130.0 << 670.0;
    QTest::newRow("guide line at 0") << 800.0 << 0.0 << 800.0;
}

void TestBoardRenderers::spacersFollowGuideLineAndHeight() {
    QFETCH(qreal, height);
    QFETCH(qreal, dashedTop);
    QFETCH(qreal, bottom);
    TestViewModel viewModel;
    viewModel.segmentTexts = {QStringLiteral("一"), QStringLiteral("二")};
    viewModel.top = dashedTop;
    WidgetAiWordRender render(viewModel);
    // The widget's own height, 400, matches no row, so the spacers can only pass by following
    // setHeight.
    render.resize(300, 400);
    render.setConfig(redLook());
    render.setHeight(height);
    BoardScriptList &list = render.list();
    // Item 0 is the top spacer, items 1 and 2 are the segments and item 3 is the bottom spacer.
    // What lies from the top of item 3 to the end of the content is thus the bottom space.
    QCOMPARE(list.itemTop(1), dashedTop); // the first segment starts on the guide line
    QCOMPARE(list.contentHeight() - list.itemTop(3), bottom);
}

void TestBoardRenderers::widthInHalfScreen_data() {
    QTest::addColumn<bool>("halfScreen");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("width");
    QTest::newRow("half screen, horizontal") << true << "horizontal_left" << 400;
    QTest::newRow("half screen, vertical: no effect") << true << "vertical" << 800;
    // A horizontal direction alone does not narrow the list; the half-screen flag has to be set
    // too.
    QTest::newRow("full width") << false << "horizontal_right" << 800;
}

void TestBoardRenderers::widthInHalfScreen() {
    QFETCH(bool, halfScreen);
    QFETCH(QString, direction);
    QFETCH(int, width);
    TestViewModel viewModel;
    viewModel.halfScreen = halfScreen;
    WidgetAiWordRender render(viewModel);
    render.resize(800, 300);
    BoardTextLook look = redLook();
    look.boardScreenDirection = direction;
    render.setConfig(look);
    QCOMPARE(render.list().width(), width);
    // The narrowed list stays centred: 400 px in 800 spans x 200 to 599, whose integer centre 399
    // is also that of 0 to 799.
    QCOMPARE(render.list().geometry().center().x(), render.rect().center().x());
}

void TestBoardRenderers::alignmentAndMirror_data() {
    QTest::addColumn<QString>("align");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<QString>("side"); // where the red text lies
    QTest::newRow("left") << "left" << false << "left";
    QTest::newRow("right") << "right" << false << "right";
    QTest::newRow("anything else centres") << "justify" << false << "middle";
    // Mirroring flips the finished picture, so text aligned left ends up on the right.
    QTest::newRow("left, mirrored") << "left" << true << "right";
}

void TestBoardRenderers::alignmentAndMirror() {
    QFETCH(QString, align);
    QFETCH(bool, mirror);
    QFETCH(QString, side);
    TestViewModel viewModel;
    viewModel.segmentTexts = {QStringLiteral("MM")};
    viewModel.top = 0;
    WidgetAiWordRender render(viewModel);
    render.resize(300, 100);
    BoardTextLook look = redLook(align);
    look.isMirror = mirror;
    render.setConfig(look);
    QCOMPARE(render.list().isMirrored(), mirror);
    const PixelCounts counts = countPixels(renderBoard(render), QRect(0, 0, 300, 30));
    QVERIFY(counts.red > 0);
    // The 300 px width is judged in thirds; the two letters are narrow enough to lie wholly inside
    // one.
    if (side == "left")
        QVERIFY(counts.maxRedX < 100);
    else if (side == "right")
        QVERIFY(counts.minRedX > 200);
    else
        QVERIFY(counts.minRedX > 100 && counts.maxRedX < 200);
}

void TestBoardRenderers::scrollEndsReachTheReadBack() {
    // Time moves only through advance(), so the waits are exact and take no real time. Being
    // declared first, the scope also outlives the view model and its debouncer.
    ManualClockScope clockScope;
    TestViewModel viewModel;
    viewModel.segmentTexts = QStringList(30, QStringLiteral("一行台词一行台词"));
    // On the heap, so that the test can delete it while a read-back is still pending.
    auto *render = new WidgetAiWordRender(viewModel);
    render->resize(300, 200);
    render->setConfig(redLook());
    render->show();
    BoardScriptList &list = render->list();

    list.jumpTo(100); // constant speed: no read-back
    // Longer than the 500 ms wait, so a read-back wrongly queued would have run by now.
    clockScope.clock().advance(600);
    QCOMPARE(viewModel.onScrollCalls, 0);

    viewModel.ai = true;
    list.jumpTo(200);
    clockScope.clock().advance(300);
    list.jumpTo(250); // a burst of ends reads back once, 500 ms after the last
    // This is 799 ms after the jump to 200 and 499 ms after the jump to 250. A count still at 0
    // shows that the second jump restarted the wait.
    clockScope.clock().advance(499);
    QCOMPARE(viewModel.onScrollCalls, 0);
    clockScope.clock().advance(1);
    QCOMPARE(viewModel.onScrollCalls, 1);

    render->hide(); // no longer shown: skipped
    list.jumpTo(10);
    clockScope.clock().advance(500);
    QCOMPARE(viewModel.onScrollCalls, 1);

    render->show();
    list.jumpTo(40);
    // The debouncer belongs to the view model and survives the widget, so the queued action still
    // comes due and must not touch the deleted view.
    delete render; // gone before the debounce ends
    clockScope.clock().advance(500);
    QCOMPARE(viewModel.onScrollCalls, 1);
    // The controller also outlives the widget, so the list has to detach from it on destruction.
    QVERIFY(!viewModel.controller.hasClients());
}

// The upper bound applies first and the floor of 0 last: 50 with bound −5 becomes −5 and then 0.
// Without a bound the top is taken as it is.
void TestBoardRenderers::guideLinePlacement_data() {
    QTest::addColumn<qreal>("dashedTop");
    QTest::addColumn<std::optional<qreal>>("maxTop");
    QTest::addColumn<qreal>("top");
    QTest::newRow("no bound") << 130.0 << std::optional<qreal>() << 130.0;
    QTest::newRow("below the bound") << 130.0 << std::optional<qreal>(200) << 130.0;
    QTest::newRow("clamped to the bound") << 300.0 << std::optional<qreal>(200) << 200.0;
    QTest::newRow("negative clamped to 0") << -20.0 << std::optional<qreal>(200) << 0.0;
    QTest::newRow("bound below 0") << 50.0 << std::optional<qreal>(-5) << 0.0;
}

void TestBoardRenderers::guideLinePlacement() {
    QFETCH(qreal, dashedTop);
    QFETCH(std::optional<qreal>, maxTop);
    QFETCH(qreal, top);
    TestViewModel viewModel;
    viewModel.top = dashedTop;
    WidgetXuXianRender line(viewModel);
    line.resize(640, 480);
    line.setMaxTop(maxTop);
    QCOMPARE(line.lineRect(), QRectF(0, top, 640, 2));
    // The line's widget covers the whole board area, so mouse events have to pass through it to
    // what lies beneath.
    QVERIFY(line.testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestBoardRenderers::guideLineIsTintedDashes() {
    TestViewModel viewModel;
    viewModel.top = 50;
    QWidget board;
    board.resize(200, 100);
    QPalette palette = board.palette();
    palette.setColor(QPalette::Window, Qt::black);
    board.setPalette(palette);
    board.setAutoFillBackground(true);
    WidgetXuXianRender line(viewModel, &board);
    line.resize(200, 100);
    line.setConfig(BoardGuideLineLook{QColor(255, 0, 0), 50});
    const QImage image = board.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb dash = image.pixel(1, 50);
    // Strength 50 means half: 255 × 0.5 over black is about 128, and the tolerance of 2 allows for
    // rounding.
    QVERIFY(qAbs(qRed(dash) - 128) <= 2 && qGreen(dash) == 0 && qBlue(dash) == 0);
    QCOMPARE(image.pixel(1, 51), dash);
    QCOMPARE(image.pixel(1, 52), qRgb(0, 0, 0)); // 2 px high
    bool gap = false;
    bool repeated = false;
    for (int x = 0; x < 200; ++x) {
        gap = gap || image.pixel(x, 50) == qRgb(0, 0, 0);
        // Counts only dash pixels found right of x = 150 and after a gap, so a single dash at the
        // left edge would not pass.
        repeated = repeated || (gap && x > 150 && image.pixel(x, 50) == dash);
    }
    QVERIFY(gap);      // dashed, not solid
    QVERIFY(repeated); // repeated across the width
}

void TestBoardRenderers::listOnItsBackgroundLooksAsOverIt_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("halfScreen");
    QTest::addColumn<int>("read");
    QTest::addColumn<qreal>("offset");
    QTest::newRow("at the start") << false << false << 0 << 0.0;
    // Unscrolled, the first text line starts at the guide line, y = 40. Scrolled by 12 it covers y
    // 28 to 57, so the guide line's two rows, 40 and 41, run through the letters.
    QTest::newRow("a line across the guide line") << false << false << 0 << 12.0;
    QTest::newRow("mirrored") << true << false << 0 << 12.0;
    QTest::newRow("half the width: the line runs past the list") << false << true << 0 << 12.0;
    // The first segment has 8 × 4 letters and 7 spaces, 39 units, so 30 ends the grey part inside
    // it.
    QTest::newRow("read part greyed") << false << false << 30 << 12.0;
}

// A list that draws its own background (and the guide line beneath its text) shows what the
// board showed when the list was drawn over the board's background and guide line.
void TestBoardRenderers::listOnItsBackgroundLooksAsOverIt() {
    QFETCH(bool, mirrored);
    QFETCH(bool, halfScreen);
    QFETCH(int, read);
    QFETCH(qreal, offset);
    const QColor background(20, 40, 200, 179);
    TestViewModel viewModel;
    viewModel.segmentTexts = {QStringLiteral("MMMM MMMM MMMM MMMM MMMM MMMM MMMM MMMM"),
                              QStringLiteral("WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW")};
    viewModel.top = 40;
    viewModel.ai = read > 0;
    viewModel.index = read;
    viewModel.halfScreen = halfScreen;
    // The board page's stack: its background, the guide line, the text on top.
    class Board : public QWidget {
    public:
        QColor fill;
        void paintEvent(QPaintEvent *) override {
            QPainter painter(this);
            // Source mode stores the colour with its alpha of 179 instead of blending it with what
            // is already there.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect(), fill);
        }
    } board;
    board.fill = background;
    board.resize(400, 200);
    // Children made later are stacked on top, so the line has to be built before the text view to
    // lie beneath it.
    WidgetXuXianRender line(viewModel, &board);
    line.resize(board.size());
    line.setConfig(BoardGuideLineLook{QColor(255, 255, 0), 80});
    WidgetAiWordRender render(viewModel, &board);
    render.resize(board.size());
    render.setHeight(board.height());
    BoardTextLook look = redLook();
    look.isMirror = mirrored;
    render.setConfig(look);
    BoardScriptList &list = render.list();
    list.setUnderlay(&line);
    list.jumpTo(offset);
    // Makes sure the list reached the offset and did not clamp it; otherwise the rows would
    // compare a different position from the one they name.
    QCOMPARE(list.scrollOffset(), offset);
    const auto shown = [&board] {
        // A transparent image with alpha keeps the board's see-through ground, so differences in
        // opacity are compared as well as colours.
        QImage image(board.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        board.render(&image);
        return image;
    };
    // Taken before setBackground, the one change between the two pictures.
    const QImage over = shown();
    list.setBackground(background);
    // With this attribute Qt need not paint what lies beneath the list, so the list itself has to
    // supply the ground and the guide line.
    QVERIFY(list.testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage own = shown();
    int differing = 0;
    for (int y = 0; y < over.height(); ++y)
        for (int x = 0; x < over.width(); ++x) {
            const QRgb a = over.pixel(x, y);
            const QRgb b = own.pixel(x, y);
            // Adds 1 for a pixel whose worst channel is off by more than 2. pixel() undoes the
            // premultiplied alpha, and at alpha 179 one stored level becomes about 255 / 179 =
            // 1.4, so smaller differences are only rounding.
            differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b)),
                                   std::abs(qAlpha(a) - qAlpha(b))}) > 2;
        }
    QCOMPARE(differing, 0);
    // There was a guide line and text to compare.
    int yellow = 0;
    // The ground's green is 40 and fails the first condition, so plain background is not counted
    // as guide line. Without this check, two pictures both lacking the line would compare equal.
    for (int x = 0; x < over.width(); ++x)
        yellow += qGreen(over.pixel(x, 40)) > 150 && qBlue(over.pixel(x, 40)) < 150;
    QVERIFY(yellow > 50);
    const QImage rgb = over.convertToFormat(QImage::Format_RGB32);
    QVERIFY(countPixels(rgb, rgb.rect()).red > 100);
    // Row 40 and the next are the guide line's own; text pixels found there prove that the overlap
    // of line and letters was really compared.
    if (offset > 0) // a line of text crosses the guide line
        QVERIFY(countPixels(rgb, QRect(0, 40, rgb.width(), 2)).red + countPixels(rgb, QRect(0, 40, rgb.width(), 2)).grey > 10);
}

QTEST_MAIN(TestBoardRenderers)
#include "tst_board_renderers.moc"
