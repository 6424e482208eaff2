#include "core/utils/manual_clock.h"
#include "features/entertainment_board/stream_text_buffer.h"
#include "test_support.h"

#include <QRegularExpression>

namespace {

// Plays "<ms>:<piece>" steps (space separated; "<ms>:!" hands on at once, as the end of a
// stream does) on the manual clock, runs on to endMs and returns every hand-over as
// "<ms>:<text>", joined by "|".
QString play(const QString &steps, qint64 endMs) {
    ManualClockScope scope;
    ManualClock &clock = scope.clock();
    StreamTextBuffer buffer;
    QStringList handed;
    buffer.setSink([&](const QString &text) {
        handed << QStringLiteral("%1:%2").arg(clock.monotonicMs()).arg(text);
    });
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype colon = step.indexOf(QLatin1Char(':'));
        clock.advance(step.left(colon).toLongLong() - clock.monotonicMs());
        const QString piece = step.mid(colon + 1);
        if (piece == QLatin1String("!"))
            buffer.flushNow();
        else
            buffer.append(piece);
    }
    clock.advance(endMs - clock.monotonicMs());
    if (buffer.hasPendingFlush())
        handed << QStringLiteral("pending");
    return handed.join(QLatin1Char('|'));
}

// A piece every 10 ms from `from` to `to` (exclusive), each its own letter.
QString steady(int from, int to) {
    QStringList steps;
    for (int ms = from; ms < to; ms += 10)
        steps << QStringLiteral("%1:%2").arg(ms).arg(QChar(u'a' + (ms / 10) % 26));
    return steps.join(QLatin1Char(' '));
}

} // namespace

class TestStreamTextBuffer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handsOnGatheredText_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("endMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("burst-then-pause") << "0:a 10:b 20:c" << 200 << "70:abc";
        QTest::newRow("two-bursts") << "0:a 10:b 100:c" << 300 << "60:ab|150:c";
        QTest::newRow("end-of-stream-hands-on-at-once-and-nothing-fires-later")
            << "0:a 10:b 30:!" << 400 << "30:ab";
        QTest::newRow("end-with-nothing-held") << "0:a 100:!" << 200 << "50:a";
        QTest::newRow("empty-pieces-are-not-text") << "0: 10:!" << 100 << "";
        // A piece every 10 ms never leaves 50 ms of quiet: the oldest held piece still shows
        // after 100 ms.
        QTest::newRow("steady-stream-shows-every-100-ms")
            << steady(0, 250) << 250 << "100:abcdefghij|200:klmnopqrst|pending";
        QTest::newRow("steady-stream-then-end")
            << steady(0, 150) + QStringLiteral(" 160:!") << 600 << "100:abcdefghij|160:klmno";
        QTest::newRow("burst-just-under-the-limit") << "0:a 40:b 80:c" << 300 << "100:abc";
    }
    void handsOnGatheredText() {
        QFETCH(QString, steps);
        QFETCH(int, endMs);
        QFETCH(QString, expected);
        QCOMPARE(play(steps, endMs), expected);
    }

    void keepsOnlyTheTail_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("under-the-limit") << "ab"
                                         << "c" << 5 << "abc";
        QTest::newRow("exactly-the-limit") << "ab"
                                           << "cde" << 5 << "abcde";
        QTest::newRow("over-the-limit") << "abcd"
                                        << "efg" << 5 << "cdefg";
        QTest::newRow("piece-alone-over-the-limit") << ""
                                                    << "abcdefgh" << 3 << "fgh";
        // "x😀yz": the cut at 3 would start with the emoji's second half.
        QTest::newRow("never-half-a-surrogate-pair")
            << "x" << QString::fromUtf8("😀yz") << 3 << "yz";
    }
    void keepsOnlyTheTail() {
        QFETCH(QString, text);
        QFETCH(QString, piece);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        StreamTextBuffer::appendKeepingTail(text, piece, limit);
        QCOMPARE(text, expected);
    }

    void heldTextIsBounded() {
        ManualClockScope scope;
        StreamTextBuffer buffer;
        QString handed;
        buffer.setSink([&](const QString &text) { handed += text; });
        for (int i = 0; i < 3000; ++i)
            buffer.append(QStringLiteral("%1|").arg(i, 9, 10, QLatin1Char('0')));
        QCOMPARE(buffer.pending().size(), StreamTextBuffer::kMaxChars);
        buffer.flushNow();
        QCOMPARE(handed.size(), StreamTextBuffer::kMaxChars);
        QVERIFY(handed.endsWith(QStringLiteral("000002999|")));
        QVERIFY(handed.startsWith(QStringLiteral("000001000|")));
    }

    // A piece that arrives while the text is being handed on (the sink appends) is handed on
    // in the same flush, after the text it followed, and nothing is left pending.
    void pieceDuringHandOverFollowsIt() {
        ManualClockScope scope;
        StreamTextBuffer buffer;
        QStringList handed;
        buffer.setSink([&](const QString &text) {
            handed << text;
            if (handed.size() == 1)
                buffer.append(QStringLiteral("late"));
        });
        buffer.append(QStringLiteral("first"));
        scope.clock().advance(StreamTextBuffer::kQuietMs);
        QCOMPARE(handed, (QStringList{QStringLiteral("first"), QStringLiteral("late")}));
        QVERIFY(!buffer.hasPendingFlush());
        QCOMPARE(scope.clock().pendingTimers(), 0);
    }

    void clearDropsHeldText() {
        ManualClockScope scope;
        StreamTextBuffer buffer;
        QStringList handed;
        buffer.setSink([&](const QString &text) { handed << text; });
        buffer.append(QStringLiteral("old"));
        buffer.clear();
        scope.clock().advance(1000);
        QVERIFY(handed.isEmpty());
        QCOMPARE(scope.clock().pendingTimers(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStreamTextBuffer)
#include "tst_stream_text_buffer.moc"
