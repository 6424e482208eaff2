/*
 * Stresses ManuscriptRichTextCodec with generated, random and oversized input instead of
 * hand-picked samples. The helpers build random documents from a seeded generator; the round-trip
 * tests write them with encodeFromDocument, read them back with decodeToDocument and compare.
 * Other tests go the opposite way, feeding raw text to the reader and passing it through
 * verifyBoardForm. The last group uses very long or deeply nested text under a time limit or with
 * an exact expected result.
 */
#include "document_builder.h"
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

using Codec = ManuscriptRichTextCodec;

namespace {

// A fixed seed keeps a failure reproducible; the seed is printed with it.
constexpr quint32 seed = 20261221;

// Joins 1 to 7 pieces, since the upper bound of bounded() is exclusive. Without withAngles no
// piece holds "<", so no tag can arise by chance; "&amp;" is there as typed text that has to come
// back as those five characters. With withAngles about one piece in four is a tag or the start of
// one.
QString randomText(QRandomGenerator &random, bool withAngles) {
    static const QStringList pieces = {"a", "Z",     " ",  "台", "词", "好", "。", "😀", "🎉",
                                       ">", "&amp;", "\"", "'",  "=",  "b",  "p",  "/", "\r"};
    static const QStringList angles = {
        "<", "<b>", "</i>", "<p>", "< br", "<h1>", "<fc color=\"#FF0000\">"};
    QString text;
    const int count = random.bounded(1, 8);
    for (int i = 0; i < count; ++i) {
        if (withAngles && random.bounded(4) == 0)
            text += angles[random.bounded(int(angles.size()))];
        else
            text += pieces[random.bounded(int(pieces.size()))];
    }
    return text;
}

// Draws 0 to 0xFFFFFF and pads to six digits, so 0xAB3F gives "#00AB3F". The round trip compares
// attributes exactly, so both the padding and the upper case matter.
QString randomColour(QRandomGenerator &random) {
    return QStringLiteral("#%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0')).toUpper();
}

// A style that is off is left out of the map, not stored as false.
QVariantMap randomRunAttributes(QRandomGenerator &random) {
    QVariantMap map;
    for (const char *flag : {"bold", "italic", "underline"}) {
        if (random.bounded(3) == 0)
            map.insert(flag, true);
    }
    if (random.bounded(3) == 0)
        map.insert("color", randomColour(random));
    if (random.bounded(4) == 0)
        map.insert("background", randomColour(random));
    return map;
}

// Builds 1 to 6 lines of 0 to 4 runs. Each line closes with its own "\n" insert, which carries the
// line's header level (1 to 3), so the document always ends in a newline. A line without runs
// stays blank and gets no header.
EditorDocument randomDocument(QRandomGenerator &random, bool withAngles) {
    EditorDocument document;
    const int lines = random.bounded(1, 7);
    for (int line = 0; line < lines; ++line) {
        const int runs = random.bounded(0, 5);
        for (int i = 0; i < runs; ++i)
            document.insertText(randomText(random, withAngles), randomRunAttributes(random));
        QVariantMap lineAttributes;
        if (runs > 0 && random.bounded(3) == 0)
            lineAttributes.insert("header", random.bounded(1, 4));
        document.insertText("\n", lineAttributes);
    }
    return document;
}

// Turns the fullwidth sign U+FF1C, which the writer puts in place of a guarded "<", back into "<".
// This is unambiguous because randomText never produces U+FF1C itself. The text is copied first,
// as replace() changes the string it is called on.
EditorDocument withPlainLess(const EditorDocument &document) {
    EditorDocument mapped;
    for (const EditorOperation &operation : document.operations())
        mapped.insertText(QString(operation.text).replace(QChar(0xFF1C), u'<'),
                          operation.attributes);
    return mapped;
}

// Checks the board form of a text: one list of runs for each chunk, no chunk above
// boardChunkUnits, and runs that join to exactly their chunk.
void verifyBoardForm(const QString &text) {
    const BoardRichContent content = Codec::decodeToBoardChunks(text);
    QCOMPARE(content.runs.size(), content.chunks.size());
    for (qsizetype i = 0; i < content.chunks.size(); ++i) {
        const QString &chunk = content.chunks[i];
        QVERIFY(chunk.size() <= Codec::boardChunkUnits);
        QString joined;
        for (const BoardStyleRun &run : content.runs[i])
            joined += run.text;
        QCOMPARE(joined, chunk);
        // A pair must not be cut by a chunk border: "😀" is D83D DE00, so D83D may not end one
        // chunk while DE00 opens the next. A lone high surrogate at the end is allowed, since the
        // input may contain one.
        if (!chunk.isEmpty() && i + 1 < content.chunks.size() && chunk.back().isHighSurrogate())
            QVERIFY(!content.chunks[i + 1].front().isLowSurrogate());
    }
}

} // namespace

class TestManuscriptRobustness : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripOfGeneratedDocuments() {
        // The cases share one generator, so case 57 can only be reached by running the 57 before
        // it from the same seed.
        QRandomGenerator random(seed);
        for (int i = 0; i < 2000; ++i) {
            const EditorDocument document = randomDocument(random, false);
            const QString written = Codec::encodeFromDocument(document);
            if (!(Codec::decodeToDocument(written) == document))
                QFAIL(qPrintable(
                    QStringLiteral("seed %1, case %2: %3").arg(seed).arg(i).arg(written)));
        }
    }

    // With tag-shaped typed text only the guarded "<" differ, and no typed text is lost.
    void roundTripKeepsTagShapedText() {
        QRandomGenerator random(seed + 1);
        for (int i = 0; i < 2000; ++i) {
            const EditorDocument document = randomDocument(random, true);
            const QString written = Codec::encodeFromDocument(document);
            const EditorDocument read = Codec::decodeToDocument(written);
            if (!(withPlainLess(read) == document))
                QFAIL(qPrintable(
                    QStringLiteral("seed %1, case %2: %3").arg(seed + 1).arg(i).arg(written)));
        }
    }

    // Even cases decode up to 299 random bytes as UTF-8; odd cases string together up to 1199
    // units from an alphabet rich in tag and reference characters. Only the second kind can hold
    // lone surrogates, because UTF-8 decoding replaces invalid bytes with U+FFFD.
    void arbitraryInputNeverBreaksTheReader() {
        QRandomGenerator random(seed + 2);
        static const char16_t biased[] = {u'<', u'>', u'/',   u'b',   u'i',  u'u', u'h',
                                          u'1', u'p', u'\n',  u'&',   u'#',  u';', u'"',
                                          u'=', u' ', 0xD83D, 0xDE00, 0xDC00};
        for (int i = 0; i < 500; ++i) {
            QString text;
            if (i % 2 == 0) {
                QByteArray bytes(random.bounded(0, 300), Qt::Uninitialized);
                for (char &byte : bytes)
                    byte = char(random.bounded(256));
                text = QString::fromUtf8(bytes);
            } else {
                const int size = random.bounded(0, 1200);
                for (int j = 0; j < size; ++j)
                    text += QChar(biased[random.bounded(int(std::size(biased)))]);
            }
            const EditorDocument read = Codec::decodeToDocument(text);
            // Holds for empty text too, which both kinds can generate: the reader still returns a
            // document with a final newline.
            QVERIFY(!read.operations().isEmpty());
            QVERIFY(read.plainText().endsWith(u'\n'));
            // The results of these two calls are dropped; the point is that they return for
            // whatever was read.
            Codec::encodeFromDocument(read);
            Codec::hasRichTags(text);
            verifyBoardForm(text);
        }
    }

    // Each of these is a trap for a backtracking reader; a linear one reads 100 000 units in
    // milliseconds, a quadratic one needs minutes.
    void pathologicalInputIsReadInLinearTime_data() {
        QTest::addColumn<QString>("text");
        // Each repeat count is n divided by the length of the piece, so the rows are all close to
        // 100 000 units: "<b>" 33 333 times is 99 999.
        const int n = 100000;
        QTest::newRow("less-than-run") << QString(n, u'<');
        QTest::newRow("less-than-run-then-greater") << QString(n, u'<') + u'>';
        QTest::newRow("empty-angle-pairs") << QStringLiteral("<>").repeated(n / 2);
        QTest::newRow("unclosed-bold-tags") << QStringLiteral("<b>").repeated(n / 3);
        QTest::newRow("unclosed-names") << QStringLiteral("<b").repeated(n / 2);
        QTest::newRow("colour-attributes")
            << "<fc " + QStringLiteral("color = '#12").repeated(n / 12) + ">x";
        QTest::newRow("size-attributes")
            << "<size " + QStringLiteral("val= ").repeated(n / 5) + ">x";
        QTest::newRow("extract-styles")
            << "<p><span " + QStringLiteral("style='").repeated(n / 7) + ">x";
        QTest::newRow("extract-decorations")
            << "<span style=\"" + QStringLiteral("text-decoration ").repeated(n / 16) + "\">x<br>";
        // The word "underline" comes only after 6250 declarations, so a reader searching ahead for
        // it from each one would cross most of the text every time.
        QTest::newRow("extract-decorations-before-far-underline")
            << "<span style=\"" + QStringLiteral("text-decoration;").repeated(n / 16) +
                   "underline\">x<br>";
        QTest::newRow("extract-weights")
            << "<span style=\"" + QStringLiteral("font-weight:;").repeated(n / 13) + "\">x<br>";
        QTest::newRow("references") << "<br>" + QStringLiteral("&#").repeated(n / 2);
        QTest::newRow("heading-lines") << QStringLiteral("<h1>x</h1>\n").repeated(n / 11);
        QTest::newRow("long-line") << QString(n, u'x');
        QTest::newRow("blanks-after-less-than") << "<" + QString(n, u' ');
    }
    // The 2000 ms cover reading, the board form, the tag check and writing together, so a slow
    // step in any of them fails the row.
    void pathologicalInputIsReadInLinearTime() {
        QFETCH(QString, text);
        QElapsedTimer timer;
        timer.start();
        const EditorDocument read = Codec::decodeToDocument(text);
        verifyBoardForm(text);
        Codec::hasRichTags(text);
        Codec::encodeFromDocument(read);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // Fifty thousand nested bold tags count as one bold style, and it ends only with the last
    // closing tag, so "y" is plain. The newline after "y" is added by the reader.
    void deepNestingIsUnwound() {
        const QString text = QStringLiteral("<b>").repeated(50000) + "x" +
                             QStringLiteral("</b>").repeated(50000) + "y";
        const EditorDocument read = Codec::decodeToDocument(text);
        QCOMPARE(read, makeDocument({{"x", attrs({{"bold", yes}})}, {"y\n", plain}}));
    }

    void writerGuardsALongRunOfTypedTags() {
        EditorDocument document;
        document.insertText(QStringLiteral("<b>").repeated(30000), attrs({{"italic", yes}}));
        document.insertText("\n");
        QElapsedTimer timer;
        timer.start();
        const QString written = Codec::encodeFromDocument(document);
        QVERIFY(timer.elapsed() < 2000);
        // Skips the first 3 and last 4 units, the lengths of "<i>" and "</i>", which are the
        // writer's own tags. Between them no typed "<" may remain.
        QVERIFY(!written.sliced(3, written.size() - 7).contains(u'<'));
        QString read = Codec::decodeToDocument(written).plainText();
        // 30 000 times three units plus the newline: guarding replaces characters one for one and
        // loses none.
        QCOMPARE(read.size(), 90001);
    }
};

QTEST_MAIN(TestManuscriptRobustness)
#include "tst_manuscript_robustness.moc"
