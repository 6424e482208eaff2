/*
 * Drives a PaginationBar through setState and checks its two buttons, its text and the page
 * numbers it asks for. A click only emits onPageChanged with the wanted page; the bar's own page
 * stays put until its owner calls setState again. The buttons are found by object name, so
 * renaming them in the bar breaks these tests.
 */
#include "widgets/pagination_bar.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

class TestPaginationBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsFollowThePageAndTheLoad_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("text");
        QTest::newRow("only-page") << 1 << 1 << false << false << false << "第 1 / 1 页";
        QTest::newRow("first-of-three") << 1 << 3 << false << false << true << "第 1 / 3 页";
        QTest::newRow("middle") << 2 << 5 << false << true << true << "第 2 / 5 页";
        QTest::newRow("last-of-three") << 3 << 3 << false << true << false << "第 3 / 3 页";
        // Same page as the "middle" row, so the load alone accounts for both buttons being off.
        QTest::newRow("loading") << 2 << 5 << true << false << false << "第 2 / 5 页";
        // Page 1 is already past a total of 0, so next must stay disabled.
        QTest::newRow("no-pages-yet") << 1 << 0 << false << false << false << "第 1 / 0 页";
    }
    void buttonsFollowThePageAndTheLoad() {
        QFETCH(int, page);
        QFETCH(int, totalPages);
        QFETCH(bool, loading);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QFETCH(QString, text);
        PaginationBar bar;
        bar.setState(page, totalPages, loading);
        bar.show();
        // Created after setState, so the spy records only what the clicks below cause.
        QSignalSpy asked(&bar, &PaginationBar::onPageChanged);
        auto *previousButton = bar.findChild<QToolButton *>("previousPage");
        auto *nextButton = bar.findChild<QToolButton *>("nextPage");
        QCOMPARE(previousButton->isEnabled(), previous);
        QCOMPARE(nextButton->isEnabled(), next);
        QCOMPARE(bar.findChild<QLabel *>()->text(), text);

        // A click on a disabled button asks for nothing.
        QTest::mouseClick(previousButton, Qt::LeftButton);
        // No setState runs between the clicks, so both requests count from the same page: on page
        // 2 of 5 the bar asks for 1, then 3.
        QTest::mouseClick(nextButton, Qt::LeftButton);
        QList<int> expected;
        if (previous)
            expected << page - 1;
        if (next)
            expected << page + 1;
        QList<int> got;
        for (const auto &call : asked)
            got << call.at(0).toInt();
        QCOMPARE(got, expected);
        QCOMPARE(bar.page(), page); // the owner moves the page, not the bar
    }

    void newStateReenablesAfterLoading() {
        PaginationBar bar;
        // Page 2 of 3 has a neighbour on both sides, so only the loading flag can hold the buttons
        // back.
        bar.setState(2, 3, true);
        bar.setState(2, 3, false);
        QVERIFY(bar.findChild<QToolButton *>("previousPage")->isEnabled());
        QVERIFY(bar.findChild<QToolButton *>("nextPage")->isEnabled());
    }

    void chevronsHaveTheirPictures() {
        PaginationBar bar;
        // An icon built from a missing file raises no error by itself; asking it for a pixmap is
        // what shows the picture is there.
        QVERIFY(!bar.findChild<QToolButton *>("previousPage")->icon().pixmap(24).isNull());
        QVERIFY(!bar.findChild<QToolButton *>("nextPage")->icon().pixmap(24).isNull());
    }
};

QTEST_MAIN(TestPaginationBar)
#include "tst_pagination_bar.moc"
