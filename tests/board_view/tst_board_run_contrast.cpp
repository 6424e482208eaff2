// A highlighted run of a script keeps its background on the board, and its text stays readable
// there whatever the board's text colour: a run without a colour of its own is set in black or
// white, whichever reads on its background; a run with a colour keeps it.
#include "core/constants/app_colors.h"
#include "widgets/board/board_looks.h"
#include "widgets/board/board_segment_text.h"
#include "widgets/board/board_text_segments.h"

#include <QPainter>
#include <QTest>
#include <QTextLayout>

namespace {
const QString kBefore = QStringLiteral("今天");
const QString kRun = QStringLiteral("限时福利");

struct Drawn {
    QImage image;
    QRect run; // where the highlighted run was set
};

Drawn drawRun(const BoardStyleRun &run, const QColor &boardText) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(40);
    QTextLayout layout(kBefore + run.text, font);
    layout.setFormats({{int(kBefore.size()), int(run.text.size()), boardRunFormat(run)}});
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    Drawn drawn;
    drawn.image = QImage(QSize(400, 80), QImage::Format_ARGB32_Premultiplied);
    drawn.image.fill(QColor(0x2D, 0x2D, 0x2D)); // a dark board
    {
        QPainter painter(&drawn.image);
        drawBoardSegmentText(painter, nullptr,
                             {layout, QPointF(10, 10), 0, boardText, QColor(Qt::gray), {}});
    }
    const qreal start = line.cursorToX(int(kBefore.size()));
    const qreal end = line.cursorToX(int(kBefore.size() + run.text.size()));
    // Inside the run's background, a little in from its edges.
    drawn.run = QRectF(10 + start + 2, 10 + 2, end - start - 4, line.height() - 4).toRect();
    return drawn;
}

// The most distinct colour set on the background inside the area.
QColor strongestInk(const QImage &image, const QRect &area, const QColor &background) {
    QColor strongest = background;
    qreal best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const qreal contrast = BoardLooks::contrast(pixel, background);
            if (contrast > best) {
                best = contrast;
                strongest = pixel;
            }
        }
    return strongest;
}
} // namespace

class TestBoardRunContrast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aHighlightedRunReadsOnItsBackground_data() {
        QTest::addColumn<QColor>("boardText");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("runColor"); // invalid: the run has none
        QTest::addColumn<QColor>("ink");
        const QList<QColor> &fonts = AppColors::colorsFont();
        const QColor yellow = fonts[6]; // a fresh installation's board text
        QTest::newRow("yellow highlight on yellow text")
            << yellow << QColor(0xFF, 0xFF, 0x00) << QColor() << QColor(Qt::black);
        QTest::newRow("the board's own yellow as highlight")
            << yellow << yellow << QColor() << QColor(Qt::black);
        QTest::newRow("white highlight on white text")
            << fonts[0] << QColor(Qt::white) << QColor() << QColor(Qt::black);
        QTest::newRow("dark highlight on black text")
            << fonts[4] << QColor(0x24, 0x26, 0x2F) << QColor() << QColor(Qt::white);
        QTest::newRow("a run's own colour stays")
            << yellow << QColor(0xFF, 0xFF, 0x00) << QColor(0xE7, 0x35, 0x2B)
            << QColor(0xE7, 0x35, 0x2B);
    }
    void aHighlightedRunReadsOnItsBackground() {
        QFETCH(QColor, boardText);
        QFETCH(QColor, background);
        QFETCH(QColor, runColor);
        QFETCH(QColor, ink);
        BoardStyleRun run;
        run.text = kRun;
        run.background = background;
        if (runColor.isValid())
            run.color = runColor;
        const Drawn drawn = drawRun(run, boardText);
        // The background is kept: the run's area is mostly that colour.
        int onBackground = 0;
        for (int y = drawn.run.top(); y <= drawn.run.bottom(); ++y)
            for (int x = drawn.run.left(); x <= drawn.run.right(); ++x)
                onBackground += drawn.image.pixelColor(x, y) == background;
        QVERIFY(onBackground > drawn.run.width() * drawn.run.height() / 2);
        const QColor strongest = strongestInk(drawn.image, drawn.run, background);
        QCOMPARE(strongest.name(), ink.name());
        if (!runColor.isValid())
            QVERIFY2(BoardLooks::contrast(strongest, background) >= 4.5,
                     qPrintable(QString::number(BoardLooks::contrast(strongest, background))));
    }
};

QTEST_MAIN(TestBoardRunContrast)
#include "tst_board_run_contrast.moc"
