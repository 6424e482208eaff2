// Upload percentages from the transport's byte counts: whole percent, fraction dropped, within
// 0 to 100, and no value while the total is unknown.
#include "core/utils/progress_value.h"

#include <QTest>

class TestProgressValue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void percentOf_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent"); // -1: none
        QTest::newRow("one-third") << qint64(1) << qint64(3) << 33;
        // 200 / 3 is 66.67; rounding would give 67, so this row shows that the fraction is
        // dropped.
        QTest::newRow("two-thirds") << qint64(2) << qint64(3) << 66;
        QTest::newRow("all") << qint64(3) << qint64(3) << 100;
        QTest::newRow("nothing-yet") << qint64(0) << qint64(3) << 0;
        QTest::newRow("unknown-total") << qint64(5) << qint64(-1) << -1;
        // A total of zero counts as unknown too, which also avoids a division by zero.
        QTest::newRow("zero-total") << qint64(0) << qint64(0) << -1;
        QTest::newRow("more-than-total") << qint64(7) << qint64(3) << 100;
        QTest::newRow("negative-done") << qint64(-4) << qint64(3) << 0;
        QTest::newRow("two-gigabytes") << qint64(1) << (qint64(2) << 30) << 0;
        // 2147483647 of 2147483648 bytes must stay at 99, since 100 is kept for a finished upload.
        // The byte counts times 100 do not fit in 32 bits.
        QTest::newRow("large-near-end") << (qint64(2) << 30) - 1 << (qint64(2) << 30) << 99;
    }
    void percentOf() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        // A real percentage is never negative, so -1 can stand for the missing value.
        QCOMPARE(ProgressValue::percentOf(done, total).value_or(-1), percent);
    }
};

QTEST_MAIN(TestProgressValue)
#include "tst_progress_value.moc"
