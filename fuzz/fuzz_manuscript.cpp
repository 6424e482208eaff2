// The manuscript codec on any stored text: reading it (the extract form included), writing
// what was read, and preparing it for the board.
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"
#include "fuzz_input.h"

#include <cstdint>

namespace {

QString withoutGuards(QString text) {
    // The writer turns a typed "<" that a reader would take for a tag into the fullwidth one.
    return text.replace(QChar(0xFF1C), u'<');
}

// What the writer keeps of a document: the text (with the guarded "<" as typed), the run
// attributes but the font size, and the heading of a line that holds text; a line break
// inside a run's text ends a line without attributes.
EditorDocument kept(const EditorDocument &document) {
    EditorDocument out;
    bool lineHasText = false;
    for (const EditorOperation &operation : document.operations()) {
        if (operation.isEmbed())
            continue;
        if (operation.text == u"\n") {
            QVariantMap line;
            if (lineHasText && operation.attributes.contains(QStringLiteral("header")))
                line.insert(QStringLiteral("header"),
                            operation.attributes.value(QStringLiteral("header")));
            out.insertText(operation.text, line);
            lineHasText = false;
            continue;
        }
        QVariantMap attributes = operation.attributes;
        attributes.remove(QStringLiteral("size"));
        const QStringList pieces = withoutGuards(operation.text).split(u'\n');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                out.insertText(QStringLiteral("\n"));
                lineHasText = false;
            }
            if (!pieces[i].isEmpty()) {
                out.insertText(pieces[i], attributes);
                lineHasText = true;
            }
        }
    }
    return out;
}

void checkDocument(const QString &input, const EditorDocument &document) {
    const QList<EditorOperation> &operations = document.operations();
    FUZZ_CHECK(!operations.isEmpty(), "a document without a line");
    FUZZ_CHECK(operations.last().text.endsWith(u'\n'), "the document does not end a line");
    const QString text = document.plainText();
    FUZZ_CHECK(text.size() - text.count(u'\n') <= input.size() - input.count(u'\n'),
               "the document holds more text than the input");
    FUZZ_CHECK(loneSurrogates(text) <= loneSurrogates(input), "a surrogate pair was split");
}

bool sameStyle(const BoardStyleRun &a, const BoardStyleRun &b) {
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.color == b.color && a.background == b.background;
}

void checkBoard(const QString &input, const EditorDocument &document) {
    const BoardRichContent board = ManuscriptRichTextCodec::decodeToBoardChunks(input);
    QString plain = document.plainText();
    plain.chop(1);
    FUZZ_CHECK(board.text == plain, "the board's text is not the document's");
    FUZZ_CHECK(board.chunks.size() == board.runs.size(), "chunks and runs differ in number");
    for (qsizetype i = 0; i < board.chunks.size(); ++i) {
        const QString &chunk = board.chunks[i];
        FUZZ_CHECK(chunk.size() <= ManuscriptRichTextCodec::boardChunkUnits, "a chunk too long");
        FUZZ_CHECK(loneSurrogates(chunk) <= loneSurrogates(input), "a chunk split a pair");
        QString joined;
        for (qsizetype r = 0; r < board.runs[i].size(); ++r) {
            const BoardStyleRun &run = board.runs[i][r];
            FUZZ_CHECK(!run.text.isEmpty(), "an empty run");
            FUZZ_CHECK(r == 0 || !sameStyle(run, board.runs[i][r - 1]),
                       "neighbouring runs of the same style");
            joined += run.text;
        }
        FUZZ_CHECK(joined == chunk, "the runs do not give the chunk");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = fuzzInputText(data, size);
    const EditorDocument document = ManuscriptRichTextCodec::decodeToDocument(input);
    checkDocument(input, document);

    // What the writer wrote reads back as what the format keeps of the document, and writes
    // again unchanged.
    const QString written = ManuscriptRichTextCodec::encodeFromDocument(document);
    const EditorDocument reread = ManuscriptRichTextCodec::decodeToDocument(written);
    FUZZ_CHECK(kept(reread) == kept(document), "the written manuscript reads back otherwise");
    const QString rewritten = ManuscriptRichTextCodec::encodeFromDocument(reread);
    FUZZ_CHECK(ManuscriptRichTextCodec::decodeToDocument(rewritten) == reread,
               "the written manuscript does not read back the same");
    // Text without tags is the manuscript of itself.
    if (!input.contains(u'<') && !input.contains(u'>'))
        FUZZ_CHECK(written == input, "plain text did not round-trip");

    checkBoard(input, document);
    (void)ManuscriptRichTextCodec::hasRichTags(input);
    return 0;
}
