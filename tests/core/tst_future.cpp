/*
 * Checks how a Future hands its result on: a continuation runs from the event loop, is dropped
 * when its context object dies, and is passed over by andThen() when the first step fails. Events
 * must be run, by drainEvents() or waitFor(), before an effect can be seen.
 */
#include "test_support.h"

class TestFuture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void continuationRunsLaterNotInline() {
        QObject context;
        auto future = Future<int>::ready(7);
        int seen = 0;
        future.then(&context, [&](const Result<int> &r) { seen = r.value(); });
        QCOMPARE(seen, 0);
        drainEvents();
        QCOMPARE(seen, 7);
    }

    void goneContextDropsContinuation() {
        Future<int> future;
        int calls = 0;
        {
            QObject context;
            future.then(&context, [&](const Result<int> &) { ++calls; });
        }
        // The context died with the inner block, so completion comes too late for it; draining
        // gives a wrongly kept continuation its chance to run.
        future.complete(1);
        drainEvents();
        QCOMPARE(calls, 0);
    }

    void failurePassesThroughChain() {
        QObject context;
        Future<int> first;
        bool nextCalled = false;
        Future<QString> chained = first.andThen<QString>(&context, [&](const int &) {
            nextCalled = true;
            return Future<QString>::ready(QStringLiteral("x"));
        });
        first.complete(Result<int>::failure("boom"));
        const auto &result = waitFor(chained);
        QVERIFY(!result.ok());
        QCOMPARE(result.error(), QStringLiteral("boom"));
        QVERIFY(!nextCalled);
    }

    void secondCompletionIgnored() {
        Future<int> future;
        future.complete(1);
        future.complete(2);
        QCOMPARE(future.result().value(), 1);
    }
};

QTEST_MAIN(TestFuture)
#include "tst_future.moc"
