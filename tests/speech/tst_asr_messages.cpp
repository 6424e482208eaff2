/*
 * Checks the plain functions under the recogniser's messages without starting a worker: PCM bytes
 * to floats, JSON quoting with a cut, message framing and event names. The first two are table
 * tests, where Qt Test runs the _data slot first and then the matching slot once per row. No test
 * needs an event loop, so the main macro at the end creates no application object.
 */
#include "services/sherpa_asr_event.h"
#include "services/sherpa_asr_messages.h"

#include <QTest>

class TestAsrMessages : public QObject {
    Q_OBJECT

private slots:
    void samplesFromPcm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<float>>("expected");
        QTest::newRow("empty") << QByteArray() << QList<float>{};
        QTest::newRow("one-byte-is-no-sample") << QByteArray("\x01", 1) << QList<float>{};
        // 00 40 is 0x4000, or 16384, and 16384/32768 is 0.5; 00 c0 is 0xc000, or -16384. The
        // length is passed because the literal contains zero bytes.
        QTest::newRow("little-endian")
            << QByteArray("\x00\x40\x00\xc0", 4) << QList<float>{0.5f, -0.5f};
        QTest::newRow("extremes") << QByteArray("\xff\x7f\x00\x80", 4)
                                  << QList<float>{32767 / 32768.0f, -1.0f};
        QTest::newRow("odd-tail-dropped") << QByteArray("\x00\x40\x05", 3) << QList<float>{0.5f};
    }
    void samplesFromPcm() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<float>, expected);
        const auto samples = _pcmInt16LeToFloat32(bytes);
        QCOMPARE(QList<float>(samples.begin(), samples.end()), expected);
    }

    void truncatedJson_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QVariant() << "null";
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << "{\"a\":1}";
        QTest::newRow("text") << QVariant(QStringLiteral("x\"y")) << "\"x\\\"y\"";
        // The uncut text is 6 characters before the value, 4100 of value and 2 after it, 4108 in
        // all. The cut keeps 4000, so 3994 of the v's remain.
        QTest::newRow("long") << QVariant(QVariantMap{{"k", QString(4100, 'v')}})
                              << QString("{\"k\":\"" + QString(3994, 'v') + "...[truncated:4108]");
    }
    void truncatedJson() {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(_truncateJson(value), expected);
    }

    void framesSurviveAnySplit() {
        const QVariantList first{QStringLiteral("pcm"), QByteArray(1000, 'x')};
        const QVariantList second{QStringLiteral("partial"), QStringLiteral("今天")};
        const QByteArray stream =
            SherpaAsrMessages::encode(first) + SherpaAsrMessages::encode(second);
        for (int piece : {1, 3, 7, 1000}) {
            SherpaAsrMessages::Reader reader;
            QVariantList got;
            for (qsizetype at = 0; at < stream.size(); at += piece) {
                reader.append(stream.mid(at, piece));
                // One append can finish no message or more than one, so the reader is drained
                // before the next piece goes in.
                while (auto message = reader.next())
                    got << *message;
            }
            QCOMPARE(got, (QVariantList{first, second}));
        }
    }

    // next() gives nothing for an incomplete frame too; failed() is what tells a refused length
    // from a frame still waiting for bytes.
    void oversizedFrameFailsTheReader() {
        SherpaAsrMessages::Reader reader;
        reader.append(QByteArray("\x7f\xff\xff\xff", 4) + QByteArray(10, 'x'));
        QVERIFY(!reader.next());
        QVERIFY(reader.failed());
    }

    void eventKindText() {
        QCOMPARE(toString(SherpaAsrEventKind::partial), QString("SherpaAsrEventKind.partial"));
        QCOMPARE(toString(SherpaAsrEventKind::endpoint), QString("SherpaAsrEventKind.endpoint"));
    }
};

QTEST_APPLESS_MAIN(TestAsrMessages)
#include "tst_asr_messages.moc"
