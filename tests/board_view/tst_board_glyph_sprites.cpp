// The board sets its text from glyph images made once per glyph, colour and fraction of a
// pixel. What it shows must be what Qt's own text drawing shows: the same pixels at every
// position, in every font a line falls back to, over a see-through ground.
#include "widgets/board/board_segment_text.h"
#include "widgets/board/glyph_sprites.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

namespace {

std::unique_ptr<QTextLayout> laidOut(const QString &text, int pixelSize, qreal width,
                                     const QList<QTextLayout::FormatRange> &formats = {}) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setFormats(formats);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() * 1.5;
    }
    layout->endLayout();
    return layout;
}

QImage ground(QSize size, qreal devicePixelRatio = 1) {
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(QColor(20, 30, 40, 179)); // the board's see-through ground
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int(left[x] >> shift & 0xFF) -
                                                     int(right[x] >> shift & 0xFF)));
    }
    return largest;
}

int inkedPixels(const QImage &image, const QImage &empty) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != empty.pixel(x, y);
    return count;
}

} // namespace

class TestBoardGlyphSprites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spritesSetThePixelsQtSets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<QColor>("color");
        // Glyphs too large for Qt's glyph cache are filled as outlines: blending the outline
        // onto a clear sprite and the sprite onto the ground rounds a level or three apart.
        QTest::addColumn<int>("tolerance");
        const QString mixed =
            QStringLiteral("今天给大家带来的新品，Today we read AVAWAY at a steady pace!");
        QTest::newRow("mixed, whole pixels")
            << mixed << 36 << QPointF(15, 7) << QColor(Qt::white) << 0;
        QTest::newRow("mixed, fractions")
            << mixed << 36 << QPointF(15.3, 7.55) << QColor(Qt::white) << 0;
        QTest::newRow("small, translucent colour")
            << mixed << 13 << QPointF(0.71, 0.2) << QColor(255, 0, 0, 128) << 0;
        QTest::newRow("large outline glyphs")
            << QStringLiteral("大字 Big") << 120 << QPointF(3.4, 2) << QColor(0xFF8C8C8C) << 3;
    }
    void spritesSetThePixelsQtSets() {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(QPointF, origin);
        QFETCH(QColor, color);
        QFETCH(int, tolerance);
        const auto layout = laidOut(text, pixelSize, 500);
        QImage byQt = ground(QSize(520, 600));
        QImage bySprites = byQt;
        const QImage empty = byQt;
        GlyphSprites sprites;
        for (int pass = 0; pass < 2; ++pass) { // the second pass draws from made sprites
            bySprites = empty;
            QPainter painter(&bySprites);
            for (const QGlyphRun &run : layout->glyphRuns())
                sprites.draw(painter, run, origin, color);
        }
        {
            QPainter painter(&byQt);
            painter.setPen(color);
            for (const QGlyphRun &run : layout->glyphRuns())
                painter.drawGlyphRun(origin, run);
        }
        QVERIFY(inkedPixels(byQt, empty) > 500);
        QVERIFY(sprites.size() > 0);
        QVERIFY2(largestDifference(bySprites, byQt) <= tolerance,
                 qPrintable(QString::number(largestDifference(bySprites, byQt))));
    }

    // A segment looks as Qt's layout drawing makes it, from sprites or set by the painter: plain,
    // with styled runs (colour, weight, background), with lines through the text (which Qt sets),
    // and on a scaled device (high-DPI screens, where the painter sets the glyphs itself).
    void segmentMatchesTheLayoutDrawing_data() {
        QTest::addColumn<QList<QTextLayout::FormatRange>>("formats");
        QTest::addColumn<qreal>("devicePixelRatio");
        QTextCharFormat bold;
        bold.setFontWeight(700);
        bold.setForeground(QColor(Qt::green));
        QTextCharFormat marked;
        marked.setBackground(QColor(200, 0, 0));
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        underlined.setFontItalic(true);
        QTextCharFormat struck;
        struck.setFontStrikeOut(true);
        const QList<QTextLayout::FormatRange> plain;
        QTest::newRow("plain") << plain << 1.0;
        QTest::newRow("plain, 2x") << plain << 2.0;
        QTest::newRow("colour, weight, background")
            << QList<QTextLayout::FormatRange>{{5, 4, bold}, {10, 2, marked}} << 1.0;
        QTest::newRow("underline and strike-out")
            << QList<QTextLayout::FormatRange>{{5, 4, bold}, {13, 10, underlined}, {24, 2, struck}}
            << 1.0;
    }
    void segmentMatchesTheLayoutDrawing() {
        QFETCH(QList<QTextLayout::FormatRange>, formats);
        QFETCH(qreal, devicePixelRatio);
        const auto layout =
            laidOut(QStringLiteral("普通文字 bold 红底 underlined 结尾，欢迎来到直播间。"), 30, 260,
                    formats);
        QImage byLayout = ground(QSize(300, 300), devicePixelRatio);
        {
            QPainter painter(&byLayout);
            painter.setPen(Qt::white);
            layout->draw(&painter, QPointF(15, 4));
        }
        GlyphSprites sprites;
        for (GlyphSprites *from : {&sprites, static_cast<GlyphSprites *>(nullptr)}) {
            QImage bySegment = ground(QSize(300, 300), devicePixelRatio);
            QPainter painter(&bySegment);
            drawBoardSegmentText(painter, from,
                                 {*layout, QPointF(15, 4), 0, Qt::white, Qt::gray, QRectF()});
            painter.end();
            QCOMPARE(largestDifference(bySegment, byLayout), 0);
        }
    }
};

QTEST_MAIN(TestBoardGlyphSprites)
#include "tst_board_glyph_sprites.moc"
