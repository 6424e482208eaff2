// The boards' bottom bar row as a user scrolls it: a chevron at each side that still hides
// chips (half a pixel from an end counts as the end), the wheel moving the row sideways, the
// chevrons stepping 120 px, and the row never scrolled past either end.
#include "test_support.h"
#include "widgets/board/board_bottom_bar.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

constexpr int kChipWidth = 100;
constexpr int kChips = 5;
// Five chips of 100 px, 3 px apart, inside 8 px margins, in a row 300 px wide.
constexpr int kStripWidth = 2 * BoardBottomBarScrollRow::kInset + kChips * kChipWidth +
                            (kChips - 1) * BoardBottomBarScrollRow::kChipGap;
constexpr int kRowWidth = 300;
constexpr qreal kMaxOffset = kStripWidth - kRowWidth;

struct Row {
    Row() {
        window.resize(kRowWidth, 63);
        QList<QWidget *> chips;
        for (int i = 0; i < kChips; ++i) {
            auto *chip =
                new BoardBottomBarAction(QStringLiteral("chip %1").arg(i), Qt::white, false, {});
            chip->setFixedSize(kChipWidth, 30);
            chips.append(chip);
        }
        row.setChildren(chips);
        row.setGeometry(window.rect());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the bottom bar's test window was not exposed");
        drainEvents();
    }
    QWidget *hint(const char *name) const {
        return row.findChild<QWidget *>(QString::fromLatin1(name));
    }
    bool leftHintShown() const { return hint("boardBarHintLeft")->isVisibleTo(&row); }
    bool rightHintShown() const { return hint("boardBarHintRight")->isVisibleTo(&row); }
    QWidget *chip(int index) const {
        return row.strip()->findChildren<BoardBottomBarAction *>().at(index);
    }
    // A wheel turn over the row's middle chip.
    void wheel(QPoint angle) {
        const QPointF at = QRectF(chip(2)->geometry()).translated(row.strip()->pos()).center();
        QWheelEvent event(at, row.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&row, &event);
    }

    QWidget window;
    BoardBottomBarScroll controller;
    BoardBottomBarScrollRow row{&controller, &window};
};

} // namespace

class TestBoardBottomBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allChipsFitShowNoHint() {
        Row bar;
        bar.window.resize(kStripWidth + 40, 63);
        bar.row.setGeometry(bar.window.rect());
        drainEvents();
        QCOMPARE(bar.controller.maxExtent(), 0.0);
        QVERIFY(!bar.row.canScrollLeft() && !bar.row.canScrollRight());
        QVERIFY(!bar.leftHintShown() && !bar.rightHintShown());
        // Nothing to scroll: a wheel turn leaves the row where it is.
        bar.wheel(QPoint(0, -120));
        QCOMPARE(bar.controller.offset(), 0.0);
    }

    void hintsShowWhereChipsAreHidden_data() {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::newRow("start") << 0.0 << false << true;
        QTest::newRow("half a pixel in counts as the start") << 0.5 << false << true;
        QTest::newRow("just past half a pixel") << 0.6 << true << true;
        QTest::newRow("middle") << 100.0 << true << true;
        QTest::newRow("more than half a pixel before the end") << kMaxOffset - 0.6 << true << true;
        QTest::newRow("half a pixel before the end counts as the end")
            << kMaxOffset - 0.5 << true << false;
        QTest::newRow("end") << kMaxOffset << true << false;
    }
    void hintsShowWhereChipsAreHidden() {
        QFETCH(qreal, offset);
        QFETCH(bool, left);
        QFETCH(bool, right);
        Row bar;
        QCOMPARE(bar.controller.maxExtent(), kMaxOffset);
        bar.controller.jumpTo(offset);
        QCOMPARE(bar.controller.offset(), offset);
        QCOMPARE(bar.row.canScrollLeft(), left);
        QCOMPARE(bar.row.canScrollRight(), right);
        QCOMPARE(bar.leftHintShown(), left);
        QCOMPARE(bar.rightHintShown(), right);
        QCOMPARE(bar.row.strip()->x(), -qRound(offset));
        // Each hint covers its edge over the chips, as high as the row.
        for (const char *name : {"boardBarHintLeft", "boardBarHintRight"}) {
            QCOMPARE(bar.hint(name)->width(), BoardBottomBarScrollRow::kHintWidth);
            QCOMPARE(bar.hint(name)->height(), bar.row.height());
        }
        QCOMPARE(bar.hint("boardBarHintRight")->geometry().right(), bar.row.width() - 1);
    }

    // A wider row shows more and keeps its place inside the new extent; the hints follow.
    void resizingTheRowClampsItsPlace() {
        Row bar;
        bar.controller.jumpTo(kMaxOffset);
        QVERIFY(bar.leftHintShown() && !bar.rightHintShown());
        bar.row.resize(kRowWidth + 100, bar.row.height());
        QCOMPARE(bar.controller.offset(), kMaxOffset - 100);
        QVERIFY(bar.leftHintShown() && !bar.rightHintShown());
        bar.row.resize(kStripWidth, bar.row.height());
        QCOMPARE(bar.controller.offset(), 0.0);
        QVERIFY(!bar.leftHintShown() && !bar.rightHintShown());
        bar.row.resize(kRowWidth, bar.row.height());
        QVERIFY(!bar.leftHintShown() && bar.rightHintShown());
    }

    // The caller may hand the row another position holder: the row follows that one only.
    void anotherControllerTakesOver() {
        Row bar;
        BoardBottomBarScroll other;
        bar.row.setController(&other);
        QVERIFY(!bar.controller.hasClient());
        QCOMPARE(other.maxExtent(), kMaxOffset);
        bar.controller.jumpTo(50);
        QCOMPARE(bar.row.strip()->x(), 0);
        QVERIFY(!bar.leftHintShown());
        other.jumpTo(80);
        QCOMPARE(bar.row.strip()->x(), -80);
        QVERIFY(bar.leftHintShown() && bar.rightHintShown());
    }

    void wheelMovesTheRowSideways_data() {
        QTest::addColumn<qreal>("from");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<qreal>("to");
        QTest::newRow("vertical down moves right") << 0.0 << QPoint(0, -120) << 120.0;
        QTest::newRow("vertical up moves left") << 150.0 << QPoint(0, 120) << 30.0;
        QTest::newRow("horizontal right") << 10.0 << QPoint(-40, 0) << 50.0;
        QTest::newRow("horizontal first when both") << 10.0 << QPoint(-40, 120) << 50.0;
        QTest::newRow("clamped at the end") << 150.0 << QPoint(0, -120) << kMaxOffset;
        QTest::newRow("clamped at the start") << 30.0 << QPoint(0, 120) << 0.0;
    }
    void wheelMovesTheRowSideways() {
        QFETCH(qreal, from);
        QFETCH(QPoint, angle);
        QFETCH(qreal, to);
        Row bar;
        bar.controller.jumpTo(from);
        bar.wheel(angle);
        QCOMPARE(bar.controller.offset(), to);
        QCOMPARE(bar.row.strip()->x(), -qRound(to));
    }

    // A turn with no delta, or one that would go past an end already reached, moves nothing.
    void wheelAtAnEndOrWithoutDeltaChangesNothing() {
        Row bar;
        QSignalSpy moved(&bar.controller, &BoardBottomBarScroll::changed);
        bar.wheel(QPoint(0, 0));
        bar.wheel(QPoint(0, 120));
        QCOMPARE(moved.size(), 0);
        bar.controller.jumpTo(kMaxOffset);
        moved.clear();
        bar.wheel(QPoint(0, -120));
        QCOMPARE(moved.size(), 0);
        QCOMPARE(bar.controller.offset(), kMaxOffset);
    }

    // Each chevron steps 120 px, animated, never past an end; the one at an end goes.
    void chevronsStepTheRow() {
        Row bar;
        struct Tap {
            const char *hint;
            qreal from, to;
        };
        for (const Tap &tap :
             {Tap{"boardBarHintRight", 0, 120}, Tap{"boardBarHintRight", 120, kMaxOffset},
              Tap{"boardBarHintLeft", kMaxOffset, kMaxOffset - 120},
              Tap{"boardBarHintLeft", kMaxOffset - 120, 0}}) {
            QWidget *hint = bar.hint(tap.hint);
            QVERIFY(hint->isVisibleTo(&bar.row));
            QTest::mouseClick(hint, Qt::LeftButton, {}, hint->rect().center());
            QCOMPARE(bar.controller.offset(), tap.from); // it slides there, it does not jump
            QTRY_COMPARE_WITH_TIMEOUT(bar.controller.offset(), tap.to, 5000);
            if (tap.to == kMaxOffset)
                QVERIFY(!bar.rightHintShown());
        }
        QVERIFY(!bar.leftHintShown() && bar.rightHintShown());
    }
};

QTEST_MAIN(TestBoardBottomBar)
#include "tst_board_bottom_bar.moc"
