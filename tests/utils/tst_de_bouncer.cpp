/*
 * Checks the debouncer under a manual clock, so time passes only when a test advances it and exact
 * milliseconds can be compared. Each test installs the clock before it makes the debouncer.
 */
#include "core/utils/de_bouncer.h"
#include "core/utils/manual_clock.h"
#include "test_support.h"

class TestDeBouncer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyTheLastActionOfABurstRuns() {
        ManualClockScope scope;
        DeBouncer debouncer(300);
        QList<QPair<int, qint64>> runs;
        for (int i = 1; i <= 3; ++i) {
            // The calls come at 0, 100 and 200 ms and each restarts the 300 ms wait, so only the
            // third action runs, at 500.
            debouncer.debounce([&, i] { runs.append({i, scope.clock().monotonicMs()}); });
            scope.clock().advance(100);
        }
        QVERIFY(runs.isEmpty());
        scope.clock().advance(199);
        QVERIFY(runs.isEmpty());
        QVERIFY(debouncer.isPending());
        scope.clock().advance(1);
        QCOMPARE(runs, (QList<QPair<int, qint64>>{{3, 500}}));
        QVERIFY(!debouncer.isPending());
        scope.clock().advance(1000);
        QCOMPARE(runs.size(), 1);
    }

    void actionMayDebounceAgain() {
        ManualClockScope scope;
        DeBouncer debouncer(50);
        int count = 0;
        std::function<void()> again = [&] {
            // The action runs at 50, 100 and 150 ms; the third run does not ask again, so the
            // count stays 3.
            if (++count < 3)
                debouncer.debounce(again);
        };
        debouncer.debounce(again);
        scope.clock().advance(200);
        QCOMPARE(count, 3);
    }

    void droppingTheDebouncerCancelsItsAction() {
        ManualClockScope scope;
        bool ran = false;
        {
            DeBouncer debouncer(100);
            debouncer.debounce([&] { ran = true; });
        }
        scope.clock().advance(500);
        QVERIFY(!ran);
        QCOMPARE(scope.clock().pendingTimers(), 0);
    }
};

QTEST_MAIN(TestDeBouncer)
#include "tst_de_bouncer.moc"
