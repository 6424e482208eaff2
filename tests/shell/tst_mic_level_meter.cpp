// The level meter's arithmetic: which chunks count, the RMS of 16-bit samples, the 40 ms
// limit and how the bars follow loudness; and the bars' drawn heights.
#include "features/shell/mic_level_meter.h"
#include "features/shell/shell_setting_pieces.h"

#include <QTest>
#include <QtEndian>

namespace {
QByteArray samples(const QList<qint16> &values) {
    QByteArray bytes(values.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian<qint16>(values[i], bytes.data() + 2 * i);
    return bytes;
}
QByteArray constant(qint16 value, int count) {
    return samples(QList<qint16>(count, value));
}
} // namespace

class TestMicLevelMeter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rms_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<double>("rms");
        QTest::newRow("empty") << QByteArray() << 0.0;
        QTest::newRow("one-byte") << QByteArray(1, '\x7f') << 0.0;
        // Three bytes hold one sample; the odd byte is left out.
        QTest::newRow("three-bytes") << samples({-16384}) + QByteArray(1, '\x7f') << 0.5;
        QTest::newRow("full-scale") << constant(-32768, 160) << 1.0;
        QTest::newRow("square-half") << samples({16384, -16384, 16384, -16384}) << 0.5;
    }
    void rms() {
        QFETCH(QByteArray, chunk);
        QFETCH(double, rms);
        QCOMPARE(MicLevelMeter::rms(chunk), rms);
    }

    void shortChunksAreIgnored() {
        MicLevelMeter meter;
        QVERIFY(!meter.onPcm(QByteArray(1, '\x10'), 1000));
        QCOMPARE(meter.lastUpdateMs(), 0);
        QVERIFY(meter.onPcm(samples({1000}) + QByteArray(1, '\x10'), 1000));
        QCOMPARE(meter.lastUpdateMs(), 1000);
    }

    // Two chunks 30 ms apart: only the first moves the bars, and the second's loudness is not
    // kept for later.
    void atMostOneUpdatePer40Ms() {
        MicLevelMeter meter;
        QVERIFY(meter.onPcm(constant(0, 320), 1000));
        const QList<double> after = meter.levels();
        QVERIFY(!meter.onPcm(constant(-32768, 320), 1030));
        QCOMPARE(meter.levels(), after);
        QVERIFY(meter.onPcm(constant(0, 320), 1040));
        for (double level : meter.levels())
            QVERIFY(level < 0.1 + 1e-9);
    }

    // Silence pulls every bar from the idle 0.08 toward 0.1 by 38% of the distance per update.
    void silenceSettlesAtATenth() {
        MicLevelMeter meter;
        QVERIFY(meter.onPcm(constant(0, 320), 1000));
        for (double level : meter.levels())
            QVERIFY(qFuzzyCompare(level, 0.08 * 0.62 + 0.1 * 0.38));
        for (int i = 1; i < 40; ++i)
            meter.onPcm(constant(0, 320), 1000 + i * 40);
        for (double level : meter.levels())
            QVERIFY(qAbs(level - 0.1) < 1e-6);
        QVERIFY(qAbs(MicLevelBars::barHeight(0.1) - 15.8) < 1e-9);
    }

    // A full-scale square wave: targets between 0.34 and 1 by position, and soon full bars at
    // the crests; the drawn height never leaves the box.
    void fullScaleReachesTheTop() {
        MicLevelMeter meter;
        for (int i = 0; i < 20; ++i)
            QVERIFY(meter.onPcm(constant(-32768, 320), 1000 + i * 40));
        const QList<double> levels = meter.levels();
        QCOMPARE(levels.size(), 28);
        QVERIFY(*std::max_element(levels.begin(), levels.end()) > 0.999);
        QVERIFY(*std::min_element(levels.begin(), levels.end()) >= 0.34 - 1e-9);
        QCOMPARE(MicLevelBars::barHeight(1.0), double(MicLevelBars::boxHeight - 18));
        meter.reset();
        QCOMPARE(meter.levels(), QList<double>(28, 0.08));
    }
};

QTEST_MAIN(TestMicLevelMeter)
#include "tst_mic_level_meter.moc"
