/*
 * Draws step buttons into images and judges them by their pixels as well as by the text they
 * report. One test compares the right end of the label's ink with the place worked out from the
 * font's measures, at a wide and a narrow size. The other counts pixels near the seed colour.
 */
#include "features/prompter_console/console_views.h"

#include "main/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QTest>

// The step buttons as a user sees them: the label whole when there is room, else cut short with
// an ellipsis, never cut off in the middle of a character; the icon in the seed colour.
class TestConsoleViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void actionLabelFitsItsButton_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("the pad of a 1200 px window") << 82 << true;
        QTest::newRow("narrow") << 52 << false;
    }
    void actionLabelFitsItsButton() {
        QFETCH(int, width);
        QFETCH(bool, whole);
        // The icon is empty, so no icon ink can be mistaken for the label, yet its size still
        // counts in the layout.
        ActionBtn button(QStringLiteral("下一个"), QIcon(), [] {});
        button.resize(width, 40);
        const QString shown = button.shownText();
        QCOMPARE(shown == button.label(), whole);
        if (!whole)
            QVERIFY(shown.endsWith(QChar(0x2026)));

        // The ink of the label reaches as far as the text it draws is wide.
        const QImage shot = button.grab().toImage();
        const int textWidth = button.fontMetrics().horizontalAdvance(shown);
        // Icon, gap and text are centred as one group. With an icon of 18, a gap of 4 and a text
        // of 40 in 82 px, the group starts at 10 and the text at 32.
        const int textLeft =
            (width - button.iconSize().width() - ActionBtn::kIconGap - textWidth) / 2 +
            button.iconSize().width() + ActionBtn::kIconGap;
        // Stays -1 when no dark pixel is found, which fails the check below.
        int inkRight = -1;
        // Columns run left to right, so the last hit is the rightmost ink. The outer rows and last
        // two columns are left out to keep the button's edge from counting.
        for (int x = 0; x < shot.width() - 2; ++x)
            for (int y = 8; y < shot.height() - 8; ++y)
                if (qGray(shot.pixel(x, y)) < 120)
                    inkRight = x;
        // The image is in device pixels and the layout in logical ones, so the ink position is
        // divided by the ratio before comparing.
        const qreal scale = shot.devicePixelRatio();
        QVERIFY2(inkRight / scale >= textLeft + textWidth - 4,
                 qPrintable(QStringLiteral("ink ends at %1, text at %2")
                                .arg(inkRight / scale)
                                .arg(textLeft + textWidth)));
        QVERIFY(inkRight / scale < width - ActionBtn::kInset / 2);
    }

    void actionIconIsInTheSeedColour() {
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MediaSkipForward);
        ActionBtn button(QStringLiteral("下一个"), icon, [] {});
        button.resize(82, 40);
        const QImage shot = button.grab().toImage();
        const QColor seed = QColor::fromRgba(AppTheme::seedColor);
        int seedPixels = 0;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y) {
                const QColor pixel = shot.pixelColor(x, y);
                // Each match adds 1. The margin of 24 per channel also takes in pixels slightly
                // blended with the background.
                seedPixels += qAbs(pixel.red() - seed.red()) < 24 &&
                              qAbs(pixel.green() - seed.green()) < 24 &&
                              qAbs(pixel.blue() - seed.blue()) < 24;
            }
        QVERIFY2(seedPixels > 10, qPrintable(QString::number(seedPixels)));
    }
};

QTEST_MAIN(TestConsoleViews)
#include "tst_console_views.moc"
