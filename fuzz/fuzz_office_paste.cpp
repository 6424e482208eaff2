// The office paste's reading of clipboard HTML and its cleaning, on any input: the fragment is
// cut out, read (at once, in batches and as the editor's own copy) and cleaned, and the result
// is inserted into an editor controller.
#include "features/phrases_page/editor/editor_html_reader.h"
#include "features/phrases_page/editor/editor_text_format.h"
#include "features/phrases_page/editor/office_rich_paste.h"
#include "features/phrases_page/editor/rich_text_controller.h"
#include "fuzz_input.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdint>

using namespace office_rich_paste_detail;

namespace {

struct Bounds {
    qsizetype textUnits = 0; // what is not a line end
    qsizetype lineEnds = 0;
};

QString textOf(const QList<EditorOperation> &operations) {
    QString text;
    for (const EditorOperation &operation : operations)
        text += operation.text;
    return text;
}

Bounds boundsOf(const QList<EditorOperation> &operations) {
    Bounds bounds;
    for (const EditorOperation &operation : operations) {
        const qsizetype ends = operation.text.count(u'\n');
        bounds.lineEnds += ends;
        bounds.textUnits += operation.text.size() - ends;
    }
    return bounds;
}

// Text comes only from the input: a character reference is longer than what it stands for, so
// the text is never longer than the input. A line ends at a tag, a line break of the input or
// a reference, and once at the end.
void checkReadFrom(const QString &html, const QList<EditorOperation> &operations) {
    const Bounds bounds = boundsOf(operations);
    FUZZ_CHECK(bounds.textUnits <= html.size(), "read text longer than the input");
    const qsizetype possibleEnds =
        html.count(u'<') + html.count(u'\n') + html.count(u'\r') + html.count(u'&') + 1;
    FUZZ_CHECK(bounds.lineEnds <= possibleEnds, "more line ends than the input can make");
    QString text;
    for (const EditorOperation &operation : operations) {
        FUZZ_CHECK(!operation.isEmbed(), "the reader made an embed");
        FUZZ_CHECK(!operation.text.isEmpty(), "empty insert");
        text += operation.text;
    }
    FUZZ_CHECK(loneSurrogates(text) <= loneSurrogates(html), "a surrogate pair was split");
    FUZZ_CHECK(!text.contains(QChar(0)), "a NUL reached the text");
}

void checkCleaned(const QList<EditorOperation> &read, const QList<EditorOperation> &cleaned) {
    using namespace editor_text_format;
    FUZZ_CHECK(!cleaned.isEmpty() && cleaned.last().text.endsWith(u'\n'),
               "cleaned operations do not end a line");
    const Bounds before = boundsOf(read);
    const Bounds after = boundsOf(cleaned);
    FUZZ_CHECK(after.textUnits <= before.textUnits, "cleaning added text");
    FUZZ_CHECK(after.lineEnds <= before.lineEnds + 1, "cleaning added lines");
    QString text;
    for (const EditorOperation &operation : cleaned) {
        for (auto key = operation.attributes.keyBegin(); key != operation.attributes.keyEnd();
             ++key)
            FUZZ_CHECK(*key == bold || *key == italic || *key == underline || *key == color ||
                           *key == background,
                       "an attribute the manuscript cannot keep survived");
        const QString colour = operation.attributes.value(color).toString().toLower();
        FUZZ_CHECK(colour != u"#000000" && colour != u"black", "black text kept its colour");
        text += operation.text;
    }
    FUZZ_CHECK(!text.contains(QStringLiteral("\n\n\n")), "more than two empty lines");
    FUZZ_CHECK(loneSurrogates(text) <= loneSurrogates(textOf(read)), "cleaning split a pair");
}

bool holdsVisibleText(const QList<EditorOperation> &operations) {
    for (const EditorOperation &operation : operations) {
        if (!_isBlankText(operation.text))
            return true;
    }
    return false;
}

// The clipboard paste reads and cleans on threads of its own and inserts batch by batch: what
// lands is what cleaning all at once gives, and HTML without text pastes nothing.
void checkClipboardPaste(const QString &html, const QList<EditorOperation> &cleaned,
                         const RichTextController &whole) {
    auto *data = new QMimeData;
    data->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(data);
    RichTextController controller;
    const bool pasted = pasteOfficeHtmlIfAvailable(controller);
    FUZZ_CHECK(pasted || html.trimmed().isEmpty() || !holdsVisibleText(cleaned),
               "HTML with text was left to the editor");
    if (holdsVisibleText(cleaned)) {
        FUZZ_CHECK(controller.editorDocument() == whole.editorDocument(),
                   "the clipboard paste differs");
        FUZZ_CHECK(controller.selectionStart() == whole.selectionStart(),
                   "the caret is not after the pasted text");
    } else {
        FUZZ_CHECK(controller.isEmpty(), "HTML without text pasted something");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static int appArgc = 3;
    static char name[] = "fuzz", platform[] = "-platform", offscreen[] = "offscreen";
    static char *appArgv[] = {name, platform, offscreen, nullptr};
    new QGuiApplication(appArgc, appArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString html = fuzzInputText(data, size);
    const QString fragment = extractOfficeHtmlFragment(html);
    FUZZ_CHECK(fragment.size() <= html.size(), "the fragment is longer than the input");

    const QList<EditorOperation> read = htmlToEditorOperations(fragment);
    checkReadFrom(fragment, read);
    QList<EditorOperation> batches;
    readHtmlToEditorOperations(fragment, [&batches](QList<EditorOperation> &&operations) {
        FUZZ_CHECK(!operations.isEmpty() && operations.last().text == u"\n",
                   "a batch does not end with a whole line");
        batches.append(std::move(operations));
    });
    FUZZ_CHECK(batches == read, "reading in batches differs from reading at once");
    checkReadFrom(html, editorCopyHtmlToEditorOperations(html));

    const QList<EditorOperation> cleaned = sanitizeOfficePasteDelta(read);
    checkCleaned(read, cleaned);
    // The rewrites of the office styles change style values only, never the text.
    const QList<EditorOperation> rewritten = _htmlToDelta(preprocessOfficeHtml(html));
    checkReadFrom(html, rewritten);
    FUZZ_CHECK(textOf(rewritten) == textOf(read), "rewriting the office styles changed the text");

    RichTextController controller;
    controller.replaceRange(0, 0, cleaned, _deltaTextLength(cleaned));
    checkClipboardPaste(html, cleaned, controller);
    QString pasted = textOf(cleaned);
    // The editor keeps the other line separators as line ends.
    for (const QChar separator :
         {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        pasted.replace(separator, u'\n');
    FUZZ_CHECK(controller.plainText() == pasted + u'\n', "the editor holds other text");
    return 0;
}
