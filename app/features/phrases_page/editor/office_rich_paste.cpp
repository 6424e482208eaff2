/*
 * Turns clipboard HTML from word processors into a short list of plain, cleaned editor operations
 * and inserts them into the controller's document. In a paste, one thread cuts out the fragment
 * and reads it into operations, a second passes these through a line-based sanitizer, and the
 * calling thread pulls finished batches and feeds them to the controller. The same sanitizer also
 * runs in a single pass for rich content that arrives through the second hook. The CSS rewriting
 * serves preprocessOfficeHtml alone; the paste itself reads the fragment without it.
 */
#include "features/phrases_page/editor/office_rich_paste.h"

#include "features/phrases_page/editor/batch_handover.h"
#include "features/phrases_page/editor/editor_html_reader.h"
#include "features/phrases_page/editor/editor_text_format.h"
#include "features/phrases_page/editor/html_scanner.h"
#include "features/phrases_page/editor/rich_text_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

#include <limits>
#include <thread>
#include <utility>
#include <vector>

using namespace office_rich_paste_detail;

namespace {

const QChar noBreakSpace(0x00A0);

// Patterns are compiled once, on first use, and kept for the life of the program.
QRegularExpression compiled(const char *expression) {
    // Case is ignored in every pattern built here, so "<HTML", "FONT-WEIGHT" and ".DOCX" match as
    // well. Callers hold the result in a static, since each call compiles anew.
    QRegularExpression result(QString::fromUtf8(expression),
                              QRegularExpression::CaseInsensitiveOption);
    result.optimize();
    return result;
}

// Copies the stretches between matches unchanged and puts the callback's result in place of each
// match. The callback may return captured(0) to leave a match as it was.
QString replaceMatches(const QString &text, const QRegularExpression &expression,
                       const std::function<QString(const QRegularExpressionMatch &)> &replace) {
    QString out;
    qsizetype position = 0;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).sliced(position, match.capturedStart() - position);
        out += replace(match);
        position = match.capturedEnd();
    }
    // The patterns used here match at least one character, so a position of 0 means that nothing
    // matched and the text can be returned without a copy.
    if (position == 0)
        return text;
    out += QStringView(text).sliced(position);
    return out;
}

// Counts spaces and tabs only, from the chosen end. A no-break space stops the count, so trimming
// by it leaves an indent made of such spaces in place.
qsizetype edgeBlanks(const QString &text, bool atEnd) {
    qsizetype count = 0;
    while (count < text.size()) {
        const QChar c = atEnd ? text[text.size() - 1 - count] : text[count];
        if (c != u' ' && c != u'\t')
            break;
        ++count;
    }
    return count;
}

// A stretch of the current line with its uncleaned attributes. It waits because whether the line
// is blank, a source path or a heading is known only at its line break.
struct PendingPiece {
    QString text;
    QVariantMap attrs;
};

// Works line by line: add() collects pieces until a "\n" and flushLine() then decides about the
// whole line. State carries over between calls, so a line may be spread over several operations or
// batches.
class OfficeDeltaSanitizer {
public:
    void add(const EditorOperation &operation) {
        // An embed is dropped without ending the line, so the text before and after it stays in
        // one paragraph.
        if (operation.isEmbed())
            return;
        const QVariantMap attributes = operation.attributes;
        // The heading mark counts when it sits on the operation that holds the line break: "Title"
        // followed by "\n" with a header makes the waiting "Title" bold.
        const bool heading = attributes.contains(editor_text_format::header);
        qsizetype from = 0;
        while (true) {
            const qsizetype to = operation.text.indexOf(u'\n', from);
            const qsizetype stop = to < 0 ? operation.text.size() : to;
            // With "a\nb", "a" is queued and flushed at the break, while "b" stays pending until a
            // later break or finish(). Empty stretches are not queued.
            if (stop > from)
                pending_.append({operation.text.sliced(from, stop - from), attributes});
            if (to < 0)
                break;
            flushLine(heading);
            from = to + 1;
        }
    }

    // The cleaned lines so far; they never change again.
    QList<EditorOperation> takeLines() {
        // Remembers that lines have left, because output_ is empty afterwards and finish() would
        // otherwise add its fallback line break to a paste that already has text.
        wroteAny_ = wroteAny_ || !output_.isEmpty();
        return std::exchange(output_, {});
    }

    // The rest of the cleaned lines.
    QList<EditorOperation> finish() {
        // A last line without a break of its own is flushed here and gets one. It can't be a
        // heading, as no line-break operation came to say so.
        if (!pending_.isEmpty())
            flushLine(false);
        if (output_.isEmpty() && !wroteAny_)
            output_.append({QStringLiteral("\n"), QVariant(), {}});
        return std::exchange(output_, {});
    }

private:
    // Handles one complete line and leaves output_ ending in a line break, or untouched if the
    // line is dropped. That is why takeLines() can hand over output_ at any time between calls to
    // add().
    void flushLine(bool heading) {
        const QList<PendingPiece> pieces = std::exchange(pending_, {});
        QString joined;
        bool blank = true;
        for (const PendingPiece &piece : pieces) {
            joined += piece.text;
            blank = blank && _isBlankText(piece.text);
        }
        // Only lines up to the first real text are tested as source paths. A dropped path leaves
        // contentSeen_ false, so a second path line below it goes too, while a path further down
        // in the text stays.
        if (!contentSeen_ && !blank) {
            if (isClipboardSourcePath(joined))
                return;
            contentSeen_ = true;
        }
        if (blank) {
            // A text line sets the count to 1, so at most one empty line follows it: "a", three
            // empty lines and "b" become "a", one empty line and "b". At the very start two can
            // pass.
            if (blankLines_ < 2) {
                write(QStringLiteral("\n"), {});
                ++blankLines_;
            }
            return;
        }
        // Blank pieces at the ends of the line go; between words they keep their space.
        qsizetype first = 0;
        qsizetype last = pieces.size() - 1;
        // Neither loop needs a bounds check: the line is not blank, so at least one piece stops
        // them. An empty list of pieces counts as blank and has returned above.
        while (_isBlankText(pieces[first].text))
            ++first;
        while (_isBlankText(pieces[last].text))
            --last;
        for (qsizetype i = first; i <= last; ++i) {
            QVariantMap attributes = _sanitizeInline(pieces[i].attrs);
            // The header attribute itself does not survive _sanitizeInline; bold is what remains
            // of a heading.
            if (heading)
                attributes.insert(editor_text_format::bold, true);
            QString text = pieces[i].text;
            // The blanks that the HTML's own line breaks and indentation leave at the ends of
            // a paragraph show nowhere. No-break spaces are the writer's own (an indent).
            if (i == first)
                text.remove(0, edgeBlanks(text, false));
            if (i == last)
                text.chop(edgeBlanks(text, true));
            write(text, attributes);
        }
        // The line break is an operation of its own without attributes, so no formatting of the
        // text reaches the paragraph break.
        write(QStringLiteral("\n"), {});
        blankLines_ = 1;
    }

    // Joins neighbouring pieces whose attributes became equal through cleaning, such as black text
    // beside text without a colour. Line breaks are never merged in either direction, which keeps
    // each "\n" a separate operation.
    void write(const QString &text, const QVariantMap &attributes) {
        if (!output_.isEmpty() && output_.last().attributes == attributes &&
            !output_.last().text.endsWith(u'\n') && text != u"\n") {
            output_.last().text += text;
            return;
        }
        output_.append({text, QVariant(), attributes});
    }

    QList<EditorOperation> output_;
    QList<PendingPiece> pending_;
    // Line breaks written in a row, counting the one that ends a text line.
    int blankLines_ = 0;
    bool contentSeen_ = false;
    bool wroteAny_ = false;
};

// Reads clipboard HTML into cleaned operations on two threads of its own, one reading the HTML
// and one cleaning what was read, and hands them over in batches of whole lines as they are
// ready: a long paste is inserted while the rest of it is still being read.
class OfficePasteReading {
public:
    explicit OfficePasteReading(const QString &html)
        : html_(html)
        , reader_([this] { read(); })
        , cleaner_([this] { clean(); }) {}

    // Waits for both threads, since they use the members destroyed after this body, and destroying
    // a thread that is still joinable ends the program.
    ~OfficePasteReading() {
        reader_.join();
        cleaner_.join();
    }

    OfficePasteReading(const OfficePasteReading &) = delete;
    OfficePasteReading &operator=(const OfficePasteReading &) = delete;

    // The next batch of cleaned operations, or none once all were handed over.
    std::optional<QList<EditorOperation>> next() { return cleaned_.take(); }

private:
    // Runs on the first thread. Closing read_ at the end is what lets the loop in clean() finish.
    void read() {
        const QString fragment = extractOfficeHtmlFragment(html_);
        readHtmlToEditorOperations(fragment, [this](QList<EditorOperation> &&operations) {
            read_.put(std::move(operations));
        });
        read_.close();
    }

    // Runs on the second thread with one sanitizer for all batches, so a line cut by a batch
    // border is still judged as a whole. A batch that completes no line hands nothing on.
    void clean() {
        OfficeDeltaSanitizer sanitizer;
        while (const std::optional<QList<EditorOperation>> batch = read_.take()) {
            for (const EditorOperation &operation : *batch)
                sanitizer.add(operation);
            if (QList<EditorOperation> lines = sanitizer.takeLines(); !lines.isEmpty())
                cleaned_.put(std::move(lines));
        }
        if (QList<EditorOperation> lines = sanitizer.finish(); !lines.isEmpty())
            cleaned_.put(std::move(lines));
        // Must come after the last put: next() reports the end of the paste only once this is
        // closed.
        cleaned_.close();
    }

    const QString html_;
    BatchHandover<QList<EditorOperation>> read_;
    BatchHandover<QList<EditorOperation>> cleaned_;
    // The threads start during construction and use the members above at once. Members are
    // initialised in the order of declaration, so the threads have to stay last.
    std::thread reader_;
    std::thread cleaner_;
};

bool holdsVisibleText(const QList<EditorOperation> &operations) {
    for (const EditorOperation &operation : operations) {
        if (!_isBlankText(operation.text))
            return true;
    }
    return false;
}

} // namespace

namespace office_rich_paste_detail {

QList<EditorOperation> _htmlToDelta(const QString &html) {
    return htmlToEditorOperations(html);
}

QList<EditorOperation> _officeHtmlToDelta(const QString &html) {
    // The reader takes the office spellings in style values as the rewrites leave them, so
    // the fragment is read once, without a rewritten copy.
    return htmlToEditorOperations(extractOfficeHtmlFragment(html));
}

// Empty text, line breaks and no-break spaces all count as blank.
bool _isBlankText(const QString &text) {
    QString copy = text;
    copy.replace(noBreakSpace, u' ');
    return copy.trimmed().isEmpty();
}

// Counts UTF-16 units, with each "\n" as one, which matches positions in a text document; the
// caret position after a paste is computed from it.
int _deltaTextLength(const QList<EditorOperation> &operations) {
    int length = 0;
    for (const EditorOperation &operation : operations) {
        if (!operation.isEmbed())
            length += int(operation.text.size());
    }
    return length;
}

// Gives hex colours one spelling, "#RRGGBB" in upper case, so they can be compared: "#abc" becomes
// "#AABBCC", and "#80ff0000" loses its first two digits and becomes "#FF0000". Other text changes
// only in case. A value that is missing, empty or no string gives none.
std::optional<QString> _normalizePasteColor(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|"
                                                       "[0-9a-fA-F]{8})$"));
    if (hex.match(text).hasMatch()) {
        const QString digits = text.sliced(1);
        if (digits.size() == 6)
            return text.toUpper();
        if (digits.size() == 8)
            return (u'#' + digits.sliced(2)).toUpper();
        QString doubled = QStringLiteral("#");
        for (QChar c : digits)
            doubled += QString(2, c);
        return doubled.toUpper();
    }
    return text.startsWith(u'#') ? text.toUpper() : text.toLower();
}

// Builds a new map from the few attributes that are wanted, so anything not named here, such as
// lists, headings or fonts, drops out by itself.
QVariantMap _sanitizeInline(const QVariantMap &attributes) {
    using namespace editor_text_format;
    static const QStringList blackColors = {QStringLiteral("#000000"), QStringLiteral("#000"),
                                            QStringLiteral("black"), QStringLiteral("windowtext"),
                                            QStringLiteral("#0d0d0d")};
    static const QStringList whiteBackgrounds = {QStringLiteral("#ffffff"), QStringLiteral("#fff"),
                                                 QStringLiteral("white"),
                                                 QStringLiteral("transparent")};
    QVariantMap result;
    for (const QString &key : {bold, italic, underline}) {
        if (attributes.contains(key))
            result.insert(key, attributes.value(key));
    }
    // A missing colour is an invalid variant, which normalises to none and is skipped. "#000" is
    // widened to "#000000" first and then found in the list, so black text keeps no colour of its
    // own.
    if (const std::optional<QString> colour = _normalizePasteColor(attributes.value(color));
        colour && !blackColors.contains(colour->toLower()))
        result.insert(color, *colour);
    if (const std::optional<QString> colour = _normalizePasteColor(attributes.value(background));
        colour && !whiteBackgrounds.contains(colour->toLower()))
        result.insert(background, *colour);
    return result;
}

// Maps three spellings to plain CSS: "font-weight:700" to "font-weight:bold;",
// "mso-highlight:yellow" to "background-color:yellow;" and "background:red" to
// "background-color:red;". Values end at ";" or "}", so this works for attributes and for whole
// style sheets.
QString _rewriteOfficeCss(const QString &css) {
    static const QRegularExpression weight =
        compiled(R"(font-weight\s*:\s*(bolder|bold|[6-9]00)\b\s*;?)");
    static const QRegularExpression highlight = compiled(R"(mso-highlight\s*:\s*([^;}]+);?)");
    // The lookbehind keeps longer property names that end in "background" out. "background-color"
    // does not match either, as the colon must follow the word, so the output of the highlight
    // step is not rewritten again.
    static const QRegularExpression background =
        compiled(R"((?<![\w-])background\s*:\s*(?!url\()([^;}]+);?)");
    QString out = replaceMatches(css, weight, [](const QRegularExpressionMatch &) {
        return QStringLiteral("font-weight:bold;");
    });
    out = replaceMatches(out, highlight, [](const QRegularExpressionMatch &match) {
        return QStringLiteral("background-color:") + match.captured(1).trimmed() + u';';
    });
    out = replaceMatches(out, background, [](const QRegularExpressionMatch &match) {
        const QString value = match.captured(1).trimmed();
        // The lookahead alone does not stop "background: url(x)": the pattern can give back the
        // space, and the lookahead then sees " url(". The trimmed value is therefore tested again
        // and the declaration left alone.
        if (value.startsWith(QStringLiteral("url"), Qt::CaseInsensitive))
            return match.captured(0);
        return QStringLiteral("background-color:") + value + u';';
    });
    return out;
}

} // namespace office_rich_paste_detail

QString extractOfficeHtmlFragment(const QString &html) {
    QString text = html;
    // Pairs go first; replacing single "\r" first would turn each "\r\n" into two line breaks.
    if (text.contains(u'\r')) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    static const QString startMarker = QStringLiteral("<!--StartFragment-->");
    static const QString endMarker = QStringLiteral("<!--EndFragment-->");
    static const QRegularExpression htmlTag = compiled(R"(<html\b)");
    static const QRegularExpression title = compiled(R"(<title\b[^>]*>[\s\S]*?</title>)");
    const qsizetype start = text.indexOf(startMarker);
    const qsizetype end = text.indexOf(endMarker);
    // Both markers must be present and in order. Otherwise everything before "<html" is cut, and
    // text without that tag is kept whole.
    if (start >= 0 && end >= 0 && start < end) {
        text = text.sliced(start + startMarker.size(), end - start - startMarker.size());
    } else {
        const qsizetype htmlStart = text.indexOf(htmlTag);
        if (htmlStart > 0)
            text = text.sliced(htmlStart);
    }
    return replaceMatches(text, title, [](const QRegularExpressionMatch &) { return QString(); });
}

namespace {

QString rewriteOfficeStyles(const QString &fragment) {
    // The CSS is found as the reader finds it, with its tokenizer: a "<style" that is text
    // (inside a comment, a script or an attribute) is no style element.
    std::vector<std::pair<qsizetype, qsizetype>> cssRegions;
    // Turns a view into an offset and length by pointer distance. This holds only for views into
    // this very fragment, which must stay unchanged while regions are collected.
    const auto regionOf = [&fragment](QStringView view) {
        return std::pair(qsizetype(view.data() - fragment.constData()), view.size());
    };
    HtmlScanner scanner(fragment);
    for (HtmlScanner::Token token = scanner.next(); token.kind != HtmlScanner::Token::end;
         token = scanner.next()) {
        if (token.kind != HtmlScanner::Token::startTag)
            continue;
        forEachHtmlAttribute(token.attributes, [&](QStringView name, QStringView value) {
            if (!value.isEmpty() && isHtmlName(name, QLatin1StringView("style")))
                cssRegions.push_back(regionOf(value));
        });
        if (!isRawTextHtmlElement(token.name))
            continue;
        // The content is consumed for every raw-text element, not just style: the scanner would
        // otherwise go on inside a script and take a "<" there for a tag.
        const QStringView content = scanner.rawTextUntilEndTag(token.name.toString().toLower());
        if (!content.isEmpty() && isHtmlName(token.name, QLatin1StringView("style")))
            cssRegions.push_back(regionOf(content));
    }
    if (cssRegions.empty())
        return fragment;
    QString out;
    out.reserve(fragment.size());
    qsizetype position = 0;
    // The scanner only moves forward, so regions come in ascending order without overlap and start
    // - position is never negative. In <p style="background:red">x</p> the region starts at 10
    // with length 14: ten characters are copied, the value is rewritten and the rest follows.
    for (const auto &[start, size] : cssRegions) {
        out += QStringView(fragment).sliced(position, start - position);
        out += _rewriteOfficeCss(fragment.sliced(start, size));
        position = start + size;
    }
    out += QStringView(fragment).sliced(position);
    return out;
}

} // namespace

// Only style values are rewritten: the value of every style attribute and the content of every
// style element. Visible text ("Background: is a word") and anything across a tag stay as they
// are. Line breaks inside the HTML stay line breaks of the source, not of the text: office
// programs wrap long paragraphs there.
QString preprocessOfficeHtml(const QString &html) {
    return rewriteOfficeStyles(extractOfficeHtmlFragment(html));
}

bool isClipboardSourcePath(const QString &text) {
    QString line = text;
    line.replace(noBreakSpace, u' ');
    line = line.trimmed();
    if (line.isEmpty())
        return false;
    static const QRegularExpression sourceUrl = compiled(R"(^SourceURL\s*:)");
    static const QRegularExpression fileAddress = compiled(R"(^file:/{2,})");
    static const QRegularExpression drivePath =
        compiled(R"(^[a-zA-Z]:[\\/][^\n]+\.(docx?|wps|wpt|xlsx?|pptx?|et|dps)$)");
    return sourceUrl.match(line).hasMatch() || fileAddress.match(line).hasMatch() ||
           drivePath.match(line).hasMatch();
}

// Gives the same operations as the threaded reading, but in one list and on the calling thread.
QList<EditorOperation> sanitizeOfficePasteDelta(const QList<EditorOperation> &operations) {
    OfficeDeltaSanitizer sanitizer;
    for (const EditorOperation &operation : operations)
        sanitizer.add(operation);
    return sanitizer.finish();
}

bool pasteOfficeHtmlIfAvailable(RichTextController &controller) {
    const int start = controller.selectionStart();
    const int end = controller.selectionEnd();
    if (start < 0 || end < 0)
        return false;
    // The clipboard is read here, on the calling thread; the reading threads get only the string.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QString html = data && data->hasHtml() ? data->html() : QString();
    if (html.trimmed().isEmpty())
        return false;
    OfficePasteReading reading(html);
    // Lines before the first one with text wait for it: HTML without text (an image alone)
    // pastes nothing.
    std::optional<QList<EditorOperation>> leading = QList<EditorOperation>();
    while (!holdsVisibleText(*leading)) {
        std::optional<QList<EditorOperation>> batch = reading.next();
        // Reached when every line was blank. The sanitizer puts out at least one "\n" even then,
        // so the paste counts as handled although nothing is inserted.
        if (!batch)
            return !leading->isEmpty();
        leading->append(std::move(*batch));
    }
    // The HTML holds the text and more: half its length estimates the text's.
    const int expectedUnits =
        int(std::min<qsizetype>(html.size() / 2, std::numeric_limits<int>::max()));
    const int from = controller.selectionStart();
    const int to = controller.selectionEnd();
    // Batches are let go of once all are in: freeing memory of the reading threads while they
    // still run slows every thread down.
    QList<QList<EditorOperation>> inserted;
    int pastedUnits = 0;
    controller.replaceRangeInBatches(
        from, to - from,
        [&] {
            // The lines gathered while looking for text go first, as one batch, and leading is
            // emptied so that later calls pull from the threads.
            std::optional<QList<EditorOperation>> batch =
                leading ? std::exchange(leading, std::nullopt) : reading.next();
            if (batch) {
                pastedUnits += _deltaTextLength(*batch);
                // The list shares its data with the batch that is returned, so this costs no copy
                // and keeps the operations alive after the controller lets go of them.
                inserted.append(*batch);
            }
            return batch;
        },
        expectedUnits, [&] { return from + pastedUnits; });
    return true;
}

void installOfficePasteHooks(RichTextController &controller) {
    // The hook refers to the controller instead of owning it, so it must not be called after the
    // controller is gone.
    controller.setPasteHook([&controller] { return pasteOfficeHtmlIfAvailable(controller); });
    controller.setRichPasteHook([](const QList<EditorOperation> &operations,
                                   bool fromOutside) -> std::optional<QList<EditorOperation>> {
        // Content from within the program is not cleaned here, as that would strip its headings
        // and lists.
        if (!fromOutside)
            return std::nullopt;
        return sanitizeOfficePasteDelta(operations);
    });
}
