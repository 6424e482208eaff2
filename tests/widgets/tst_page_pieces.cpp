/*
 * Checks the dash arithmetic, the dashed border widget, the empty page and the two colour
 * palettes. The dashes are tested in three stages: first as bare intervals, then painted on an
 * image, then as a widget grabbed into an image. The painted stages judge single pixels through
 * isStroke, so the colours used have to stay clearly apart under its thresholds. The widgets are
 * never shown, so the tests size them and activate their layouts by hand before reading geometry.
 */
#include "core/constants/app_colors.h"
#include "widgets/component_empty_page.h"
#include "widgets/dashed_border.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMovie>
#include <QPainter>
#include <QTest>

using Pieces = QList<QPair<qreal, qreal>>;
// Test columns travel through QVariant, which needs the type registered. The alias is needed
// because the macro takes one argument and the comma inside QPair would split it.
Q_DECLARE_METATYPE(Pieces)

namespace {
// Counts a pixel as stroke only when red clearly dominates. White fails on green and blue fails on
// red. Red blended half over white has a green of about 127 and fails too, so faint antialiased
// edges count as gap.
bool isStroke(const QImage &image, int x, int y) {
    return qRed(image.pixel(x, y)) > 128 && qGreen(image.pixel(x, y)) < 100;
}
} // namespace

class TestPagePieces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dashesAlongAContour_data() {
        QTest::addColumn<qreal>("length");
        QTest::addColumn<Pieces>("pieces");
        QTest::newRow("last-dash-cut-at-end") << 25.0 << Pieces{{0, 6}, {10, 16}, {20, 25}};
        QTest::newRow("ends-in-a-gap") << 20.0 << Pieces{{0, 6}, {10, 16}};
        QTest::newRow("shorter-than-a-dash") << 3.0 << Pieces{{0, 3}};
        QTest::newRow("empty-contour") << 0.0 << Pieces{};
    }
    void dashesAlongAContour() {
        QFETCH(qreal, length);
        QFETCH(Pieces, pieces);
        // With dash 6 and gap 4 a new dash starts every 10. Length 25 gives starts 0, 10 and 20,
        // and the last is clipped from 26 to 25; at length 20 the next start equals the end, so no
        // empty piece may appear.
        QCOMPARE(DashedRRectPainter::dashIntervals(length, 6, 4), pieces);
    }

    void zeroDashDrawsNothingInsteadOfLooping() {
        // A dash of 0 has to give an empty list even though the gap alone would still advance the
        // position.
        QVERIFY(DashedRRectPainter::dashIntervals(100, 0, 4).isEmpty());
    }

    // Along the straight top edge of a square (radius 0, start at the top left corner), the
    // dashes cover 0-6, 10-16, 20-26 ... in pixels.
    void outlineIsCutIntoDashesAndGaps() {
        QImage image(100, 60, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it must be filled before isStroke can tell
        // stroke from background.
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            DashedRRectPainter({Qt::red, 2, 6, 4, 0}).paint(painter, QRectF(10, 10, 80, 40));
        }
        const int y = 10;
        QVERIFY(isStroke(image, 10 + 2, y));
        QVERIFY(!isStroke(image, 10 + 8, y));
        QVERIFY(isStroke(image, 10 + 13, y));
        QVERIFY(!isStroke(image, 10 + 18, y));
        QVERIFY(!isStroke(image, 50, 30)); // the inside stays unpainted
        // Roughly six tenths of the perimeter is drawn.
        int drawn = 0;
        for (int x = 10; x < 90; ++x)
            drawn += isStroke(image, x, y) ? 1 : 0;
        // The 80 pixel edge holds eight periods of 10, so 48 stroke pixels are expected; the 4
        // either way allow for dash ends that fall across a pixel.
        QVERIFY2(drawn >= 44 && drawn <= 52, qPrintable(QString::number(drawn)));
    }

    void borderIsDrawnAroundAndBeneathTheChild() {
        auto *child = new QWidget;
        // Without this a plain child widget does not fill itself with its palette's Window colour,
        // and the blue check below would fail.
        child->setAutoFillBackground(true);
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, Qt::blue);
        child->setPalette(palette);
        child->setFixedSize(120, 80);
        DashedBorder border(child, {QColor::fromRgba(0xFFFF0000), 3, 6, 4, 18});
        border.resize(border.sizeHint());
        border.layout()->activate();
        QCOMPARE(child->geometry(), QRect(2, 2, 120, 80)); // half a stroke of room, rounded up
        const QImage image = border.grab().toImage();
        QCOMPARE(image.pixelColor(60, 40), QColor(Qt::blue));
        // The top edge, just outside the child, holds both dashes and gaps.
        int stroke = 0, gap = 0;
        // The range stays clear of the corners, whose radius is 18, and row 1 lies above the
        // child, which starts at row 2. At 6 to 4, these 70 pixels hold about 42 of stroke and 28
        // of gap.
        for (int x = 30; x < 100; ++x)
            (isStroke(image, x, 1) ? stroke : gap) += 1;
        QVERIFY(stroke > 20 && gap > 15);

        border.setStyle({QColor::fromRgba(0xFF249393), 3, 6, 4, 18});
        // The new colour's red is 0x24, or 36, far below the 128 isStroke asks for.
        QVERIFY(!isStroke(border.grab().toImage(), 32, 1));
    }

    void emptyPageShowsTheAnimatedPictureAndAPlainCaption() {
        ComponentEmptyPage page(QStringLiteral("<b>暂无自定义话术</b>"));
        page.resize(page.sizeHint());
        auto *caption = page.findChild<QLabel *>("emptyCaption");
        QCOMPARE(caption->textFormat(), Qt::PlainText);
        QCOMPARE(caption->font().pixelSize(), 12);
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF8C8C8C));
        QCOMPARE(page.text(), QStringLiteral("<b>暂无自定义话术</b>"));
        QMovie *movie = page.findChild<QLabel *>("emptyPicture")->movie();
        // movie() is null when the label has no movie, so this must come before the calls through
        // the pointer.
        QVERIFY(movie);
        QVERIFY(movie->isValid());
        QVERIFY(movie->frameCount() > 1);
        QCOMPARE(movie->scaledSize().width(), 130);
        // Only as tall as picture, gap and caption.
        page.layout()->activate();
        const QRect picture = page.findChild<QLabel *>("emptyPicture")->geometry();
        QCOMPARE(picture.top(), 0);
        QCOMPARE(picture.height(), movie->scaledSize().height());
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first
        // row below the picture, then 4 for the gap.
        QCOMPARE(caption->geometry().top(), picture.bottom() + 1 + 4);
        QCOMPARE(caption->geometry().bottom(), page.height() - 1);
    }

    void palettesDifferOnlyInTheDarkBackgrounds() {
        const QList<QColor> &font = AppColors::colorsFont();
        const QList<QColor> &background = AppColors::colorsBackground();
        QCOMPARE(font.size(), 14);
        QCOMPARE(background.size(), 14);
        for (int i = 0; i < 14; ++i) {
            QCOMPARE(font.at(i).alpha(), 255);
            // The second argument is the expected equality: entries 1 to 3 must differ, while
            // entry 0 and entries 4 to 13 must match.
            QCOMPARE(font.at(i) == background.at(i), i < 1 || i > 3);
        }
        QCOMPARE(font.at(6).rgba(), 0xFFFBFC7Fu);       // the default text colour
        QCOMPARE(background.at(4).rgba(), 0xFF000000u); // the default background
    }
};

QTEST_MAIN(TestPagePieces)
#include "tst_page_pieces.moc"
