/*
 * Exercises one-shot and repeating timers, for the most part on a clock moved by hand. Such a test
 * declares its ManualClockScope before it creates timers, moves time with advance(), and finds the
 * due callbacks already run when advance() returns. The last case declares no scope and waits for
 * a real delay.
 */
#include "core/utils/manual_clock.h"
#include "test_support.h"

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timersFireInDeadlineOrder() {
        ManualClockScope scope;
        QStringList fired;
        QObject context;
        Clock::singleShot(300, &context, [&] { fired << "300"; });
        Clock::singleShot(100, &context, [&] { fired << "100"; });
        // Shares the deadline 100 with the timer before it: equal deadlines fire in the order they
        // were set.
        Clock::singleShot(100, &context, [&] { fired << "100b"; });
        scope.clock().advance(99);
        QVERIFY(fired.isEmpty());
        scope.clock().advance(1);
        QCOMPARE(fired, QStringList({"100", "100b"}));
        scope.clock().advance(500);
        QCOMPARE(fired, QStringList({"100", "100b", "300"}));
        QCOMPARE(scope.clock().pendingTimers(), 0);
    }

    void repeatingTimerSeesItsOwnMoment() {
        ManualClockScope scope;
        ClockTimer timer;
        QList<qint64> moments;
        connect(&timer, &ClockTimer::timeout, this, [&] { moments << scope.clock().monotonicMs(); });
        timer.start(40);
        // Crosses the deadlines 40, 80 and 120 but not 160; each callback must read its own
        // deadline, not 130.
        scope.clock().advance(130);
        QCOMPARE(moments, QList<qint64>({40, 80, 120}));
        timer.stop();
        scope.clock().advance(100);
        QCOMPARE(moments.size(), 3);
    }

    void destroyedContextCancels() {
        ManualClockScope scope;
        bool fired = false;
        auto *context = new QObject;
        Clock::singleShot(10, context, [&] { fired = true; });
        delete context;
        scope.clock().advance(20);
        QVERIFY(!fired);
        QCOMPARE(scope.clock().pendingTimers(), 0);
    }

    void systemClockRunsRealTimers() {
        QObject context;
        const Result<Unit> &done = waitFor(Clock::delay(5, &context));
        QVERIFY(done.ok());
    }
};

QTEST_MAIN(TestClock)
#include "tst_clock.moc"
