#include "core/utils/manual_clock.h"
#include "test_support.h"

#include <memory>

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timersFireInDeadlineOrder() {
        ManualClockScope scope;
        QStringList fired;
        QObject context;
        Clock::singleShot(300, &context, [&] { fired << "300"; });
        Clock::singleShot(100, &context, [&] { fired << "100"; });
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

    // A timer made under a manual clock that has gone (a reply still open after its test)
    // starts, stops and is destroyed on the installed clock instead.
    void timerOutlivesItsClock() {
        std::unique_ptr<ClockTimer> armed;
        std::unique_ptr<ClockTimer> idle;
        {
            ManualClockScope scope;
            armed = std::make_unique<ClockTimer>();
            idle = std::make_unique<ClockTimer>();
            armed->start(1000);
        }
        int fired = 0;
        QObject::connect(idle.get(), &ClockTimer::timeout, idle.get(), [&] { ++fired; });
        idle->setSingleShot(true);
        idle->start(1);
        armed->stop();
        QTRY_COMPARE(fired, 1);
        armed.reset();
    }

    void systemClockRunsRealTimers() {
        QObject context;
        const Result<Unit> &done = waitFor(Clock::delay(5, &context));
        QVERIFY(done.ok());
    }
};

QTEST_MAIN(TestClock)
#include "tst_clock.moc"
