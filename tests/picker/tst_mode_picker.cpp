/*
 * Opens the prompter mode dialog on a bare window and checks what its future answers, which cards
 * it offers and how large its sheet gets. The tests look the dialog up straight after
 * pickPrompterMode returns, so it has to be a child of the window by then. From there they send
 * mouse or key events to the dialog and its cards, or close it with reject. A function ending in
 * _data feeds its rows to the function of the same name without that ending.
 */
#include "core/utils/overlay_dialog.h"
#include "features/phrases_page/pickers/mode_card.h"
#include "features/phrases_page/pickers/pick_prompter_mode.h"
#include "test_support.h"
#include "widgets/dialog_sheet.h"

#include <QLabel>

// QTest keeps table cells in QVariant, so this type is declared at file scope before addColumn and
// QFETCH use it.
Q_DECLARE_METATYPE(std::optional<PrompterType>)

// How the user leaves the mode dialog.
enum class Leaving { leftCard, middleCard, rightCard, tapOutside, escape };
Q_DECLARE_METATYPE(Leaving)

class TestModePicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answerFollowsWhatWasTapped_data() {
        QTest::addColumn<Leaving>("leaving");
        QTest::addColumn<std::optional<PrompterType>>("answer");
        QTest::newRow("left-card")
            << Leaving::leftCard << std::optional<PrompterType>(PrompterType::board);
        QTest::newRow("middle-card")
            << Leaving::middleCard << std::optional<PrompterType>(PrompterType::ai);
        QTest::newRow("right-card")
            << Leaving::rightCard << std::optional<PrompterType>(PrompterType::ai_remote);
        // Leaving without a card is an answer too: an empty optional inside a result that is still
        // ok.
        QTest::newRow("tap-outside") << Leaving::tapOutside << std::optional<PrompterType>();
        QTest::newRow("escape") << Leaving::escape << std::optional<PrompterType>();
    }
    void answerFollowsWhatWasTapped() {
        QFETCH(Leaving, leaving);
        QFETCH(std::optional<PrompterType>, answer);
        QWidget window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Future<std::optional<PrompterType>> picked = pickPrompterMode(&window);
        auto *dialog = window.findChild<OverlayDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        const auto tap = [&](const char *name) {
            auto *card = dialog->findChild<ModeCard *>(name);
            QVERIFY(card);
            QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        };
        switch (leaving) {
        case Leaving::leftCard:
            tap("modeCard_board");
            break;
        case Leaving::middleCard:
            tap("modeCard_ai");
            break;
        case Leaving::rightCard:
            tap("modeCard_ai_remote");
            break;
        case Leaving::tapOutside:
            // The event goes straight to the dialog, in its own coordinates, so the point must be
            // one the sheet leaves free.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case Leaving::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        }
        const Result<std::optional<PrompterType>> &result = waitFor(picked, 5000);
        QVERIFY(result.ok());
        QCOMPARE(result.value(), answer);
        // The dialog may outlast its answer a little, so its removal is polled.
        QTRY_VERIFY(!window.findChild<OverlayDialog *>());
    }

    // A second tap landing before the dialog is gone changes nothing.
    void aSecondTapKeepsTheFirstChoice() {
        QWidget window;
        window.resize(1000, 700);
        window.show();
        const Future<std::optional<PrompterType>> picked = pickPrompterMode(&window);
        auto *dialog = window.findChild<OverlayDialog *>();
        auto *board = dialog->findChild<ModeCard *>("modeCard_board");
        auto *ai = dialog->findChild<ModeCard *>("modeCard_ai");
        // No events are processed by hand between the two clicks, so the second one meets a dialog
        // that has already answered.
        QTest::mouseClick(board, Qt::LeftButton, {}, board->rect().center());
        QTest::mouseClick(ai, Qt::LeftButton, {}, ai->rect().center());
        QCOMPARE(waitFor(picked, 5000).value(), std::optional<PrompterType>(PrompterType::board));
    }

    void threeCardsAsOffered() {
        QWidget window;
        window.resize(1000, 700);
        window.show();
        pickPrompterMode(&window);
        auto *dialog = window.findChild<OverlayDialog *>();
        QCOMPARE(dialog->findChild<QLabel *>("modeHeading")->text(),
                 QStringLiteral("选择提词模式"));
        const QList<ModeCard *> cards = dialog->findChildren<ModeCard *>();
        QCOMPARE(cards.size(), 3);
        // The rows stand in the order expected on screen. Two cards share a title, so object name
        // and subtitle tell them apart.
        const struct {
            const char *name, *title, *subtitle;
            bool highlighted;
        } expected[] = {
            {"modeCard_board", "匀速滚动", "按设定速度匀速滚动", false},
            {"modeCard_ai", "AI 智能模式", "本台电脑采集声音智能滚动", true},
            {"modeCard_ai_remote", "AI 智能模式", "遥控器设备采集声音智能滚动", false},
        };
        // Starts below zero so that a first card at x = 0 still passes.
        int left = -1;
        for (const auto &row : expected) {
            auto *card = dialog->findChild<ModeCard *>(row.name);
            QVERIFY2(card, row.name);
            QCOMPARE(card->title(), QString::fromUtf8(row.title));
            QCOMPARE(card->subtitle(), QString::fromUtf8(row.subtitle));
            QCOMPARE(card->highlighted(), row.highlighted);
            // A card's own position counts from its parent, so it is mapped to the dialog before
            // the cards are compared.
            const int x = card->mapTo(dialog, QPoint(0, 0)).x();
            QVERIFY(x > left); // left to right in the table's order
            left = x;
            // Sharing out a width that three does not divide leaves cards a pixel apart: 500 gives
            // 167, 167 and 166.
            QVERIFY(std::abs(card->width() - cards.first()->width()) <= 1);
        }
        // Nothing above answers the dialog, so it is closed before the window on the stack goes.
        dialog->reject();
    }

    void sheetSizeFollowsTheWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("maxHeight");
        // These are upper limits, not exact sizes. The narrow row leaves at least 80 of 600 pixels
        // free in width, the low row at least 48 of 140 in height; the large row has room to spare
        // both ways.
        QTest::newRow("large") << QSize(1400, 900) << 620 << 720;
        QTest::newRow("narrow") << QSize(600, 900) << 520 << 720;
        QTest::newRow("low") << QSize(1000, 140) << 620 << 92;
    }
    void sheetSizeFollowsTheWindow() {
        QFETCH(QSize, window);
        QFETCH(int, maxWidth);
        QFETCH(int, maxHeight);
        QWidget host;
        host.resize(window);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        pickPrompterMode(&host);
        auto *dialog = host.findChild<OverlayDialog *>();
        auto *sheet = dialog->findChild<DialogSheet *>();
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(sheet->width() <= maxWidth);
        QVERIFY(sheet->height() <= maxHeight);
        QVERIFY(sheet->height() <= int(window.height() * PrompterModeSheet::maxHeightShare));
        // On a large window the sheet is its full width and as high as its cards need.
        if (window.width() >= 1000 && window.height() > 300) {
            // Just the large row gets here: narrow is 600 wide and low is 140 high. Its window is
            // 900 high, so the sheet must stay below 450.
            QCOMPARE(sheet->width(), PrompterModeSheet::maxWidth);
            QVERIFY(sheet->height() < window.height() / 2);
            for (ModeCard *card : sheet->findChildren<ModeCard *>())
                QVERIFY(card->geometry().bottom() < sheet->height());
        }
        dialog->reject();
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after it
// for the program to link.
QTEST_MAIN(TestModePicker)
#include "tst_mode_picker.moc"
