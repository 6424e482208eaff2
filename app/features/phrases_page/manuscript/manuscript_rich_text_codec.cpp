/*
 * Converts between the editor document and the script's tagged text, in both directions. Writing
 * goes line by line, wraps each run in its style tags, and finally replaces those typed "<" that
 * the reader would misread. Reading hands HTML scripts to the extract reader and parses others
 * line by line, with a style stack that starts empty on each line. Writer, guard and reader depend
 * on the same tag forms, so a change to one has to be carried into the others.
 */
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"

#include "features/phrases_page/manuscript/manuscript_scan.h"

#include <cmath>

using namespace manuscript_scan;

namespace {

const QChar fullwidthLess(0xFF1C);

QString hexUpper(quint32 rgb) {
    // Drops everything above the low 24 bits and pads to six digits, so 255 gives "#0000FF".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Empty text passes; the caller's length check refuses it afterwards.
bool allHex(QStringView text) {
    for (QChar c : text) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

// The heading level of a line attribute: a number, fractions truncated, 1 to 3.
std::optional<int> headingLevel(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        // 2.9 counts as level 2, while 0.5 truncates to 0 and gives none. A level stored as a
        // string is not accepted.
        const double number = std::trunc(value.toDouble());
        if (number >= 1 && number <= 3)
            return int(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool isTrue(const QVariant &value) {
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// "<hN>" + content + "</hN>" on a line whose trailing blanks are already removed.
std::optional<int> headingOf(QStringView line) {
    // Nine is the length of "<h1></h1>", the shortest heading, so the fixed indexes and last(5)
    // below stay in range.
    if (line.size() < 9 || line[0] != u'<' || (line[1] != u'h' && line[1] != u'H') ||
        line[3] != u'>')
        return std::nullopt;
    const QChar level = line[2];
    if (level < u'1' || level > u'3')
        return std::nullopt;
    const QStringView close = line.last(5);
    // The closing level must equal the opening one, so "<h1>a</h2>" is read as an ordinary line.
    if (close[0] != u'<' || close[1] != u'/' || (close[2] != u'h' && close[2] != u'H') ||
        close[3] != level || close[4] != u'>')
        return std::nullopt;
    return level.unicode() - u'0';
}

} // namespace

// ---- colours ----

std::optional<QString> ManuscriptRichTextCodec::_normalizeColorHex(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // An integer colour loses its top byte: 0xFF112233 becomes "#112233".
        return hexUpper(quint32(value.toULongLong()));
    case QMetaType::QString:
        break;
    default:
        return std::nullopt;
    }
    const QString text = value.toString();
    const QStringView hex = trimmed(text);
    const bool hash = hex.startsWith(u'#');
    // The "#" is optional in strings. The result is either none or "#" with six upper-case digits,
    // a form that _colorFromAttr() relies on.
    const QStringView digits = hash ? hex.sliced(1) : hex;
    if (!allHex(digits))
        return std::nullopt;
    if (digits.size() == 6)
        return (u'#' + digits.toString()).toUpper();
    // Eight digits are read with the alpha pair in front, so "80112233" gives "#112233".
    if (digits.size() == 8)
        return (u'#' + digits.sliced(2).toString()).toUpper();
    return std::nullopt;
}

// ---- writer ----

void ManuscriptRichTextCodec::EncodedText::append(const QString &piece, bool typed) {
    if (typed) {
        // Offsets are taken before the piece is added, so they are positions in the whole text. As
        // the text only grows, the list stays in ascending order, which _guardTypedTags() needs.
        for (qsizetype i = piece.indexOf(u'<'); i >= 0; i = piece.indexOf(u'<', i + 1))
            typedLess.push_back(text.size() + i);
    }
    text += piece;
}

QString ManuscriptRichTextCodec::encodeFromDocument(const EditorDocument &document) {
    EncodedText out;
    QList<InlineRun> runs;
    int lines = 0;
    const auto emitLine = [&](const QVariantMap &lineAttributes) {
        // The break goes in front of each line but the first, so the document "a\n" is written as
        // "a". Reading adds the final line end again.
        if (lines++ > 0)
            out.append(QStringLiteral("\n"), false);
        _encodeLine(out, runs, lineAttributes);
        runs.clear();
    };
    for (const EditorOperation &operation : document.operations()) {
        if (operation.isEmbed())
            continue;
        // Only a "\n" standing alone passes on its attributes, which may hold a heading level.
        // Breaks inside longer text end ordinary lines: "ab\ncd" ends "ab" here and leaves "cd"
        // for the next line end.
        if (operation.text == u"\n") {
            emitLine(operation.attributes);
            continue;
        }
        const QStringList pieces = operation.text.split(u'\n');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                emitLine({});
            if (!pieces[i].isEmpty())
                runs.append({pieces[i], operation.attributes});
        }
    }
    // Text after the last "\n" still makes a line; a document that ends with "\n" adds no extra
    // one.
    if (!runs.isEmpty())
        emitLine({});
    // Has to run last, because a "<" typed in one run can be closed by a ">" from a later run.
    _guardTypedTags(out);
    return out.text;
}

void ManuscriptRichTextCodec::_encodeLine(EncodedText &out, const QList<InlineRun> &runs,
                                          const QVariantMap &lineAttributes) {
    // A line without text gets no heading tags, whatever its attributes say.
    const std::optional<int> heading =
        runs.isEmpty() ? std::nullopt
                       : headingLevel(lineAttributes.value(QStringLiteral("header")));
    if (heading)
        out.append(QStringLiteral("<h%1>").arg(*heading), false);
    // The region leaves out the heading tags but includes the inline ones. That is the same
    // stretch the reader scans for tags once it has stripped the heading.
    const qsizetype contentStart = out.text.size();
    for (const InlineRun &run : runs)
        _encodeFragment(out, run.text, run.attributes);
    out.contentRegions.emplace_back(contentStart, out.text.size());
    if (heading)
        out.append(QStringLiteral("</h%1>").arg(*heading), false);
}

void ManuscriptRichTextCodec::_encodeFragment(EncodedText &out, const QString &text,
                                              const QVariantMap &attributes) {
    if (text.isEmpty())
        return;
    const bool bold = isTrue(attributes.value(QStringLiteral("bold")));
    const bool italic = isTrue(attributes.value(QStringLiteral("italic")));
    const bool underline = isTrue(attributes.value(QStringLiteral("underline")));
    const std::optional<QString> color =
        _normalizeColorHex(attributes.value(QStringLiteral("color")));
    const std::optional<QString> background =
        _normalizeColorHex(attributes.value(QStringLiteral("background")));

    QString open;
    QString close;
    if (bold) {
        open += QStringLiteral("<b>");
        // Opening tags are appended and closing tags prepended, so they nest. Bold, underlined red
        // text becomes <b><u color="#FF0000">text</u></b>.
        close.prepend(QStringLiteral("</b>"));
    }
    if (italic) {
        open += QStringLiteral("<i>");
        close.prepend(QStringLiteral("</i>"));
    }
    if (underline) {
        // Underlined text carries its colour in the u tag; fc is used only for coloured text
        // without underline.
        open += color ? QStringLiteral("<u color=\"%1\">").arg(*color) : QStringLiteral("<u>");
        close.prepend(QStringLiteral("</u>"));
    } else if (color) {
        open += QStringLiteral("<fc color=\"%1\">").arg(*color);
        close.prepend(QStringLiteral("</fc>"));
    }
    if (background) {
        open += QStringLiteral("<mark color=\"%1\">").arg(*background);
        close.prepend(QStringLiteral("</mark>"));
    }
    out.append(open, false);
    // Only this piece is marked as typed, so the "<" of the writer's own tags is never replaced.
    out.append(text, true);
    out.append(close, false);
}

// A typed "<" is lost on reading when the reader takes it for the start of a tag (it and
// everything up to the next ">" vanish) or for the start of the extract form (the whole script
// is then read as HTML). Only such a "<" is written as the fullwidth "＜"; any other text is
// written exactly as typed.
void ManuscriptRichTextCodec::_guardTypedTags(EncodedText &encoded) {
    if (encoded.typedLess.empty())
        return;
    QChar *data = encoded.text.data();
    // The view shares the buffer that data writes to, so the scanner sees each replacement. One
    // character replaces one, which keeps the recorded offsets and regions valid.
    const QStringView text(data, encoded.text.size());
    std::vector<qsizetype>::const_iterator typed = encoded.typedLess.cbegin();
    const auto end = encoded.typedLess.cend();

    for (const auto &[start, stop] : encoded.contentRegions) {
        while (typed != end && *typed < start)
            ++typed;
        if (typed == end)
            break;
        TagScanner scanner(text.sliced(start, stop - start));
        while (const std::optional<TagMatch> tag = scanner.next()) {
            // The scanner counts from the start of the region, the recorded offsets from the start
            // of the text. Both only move forward, so one pass over typedLess serves all regions.
            const qsizetype position = start + tag->start;
            while (typed != end && *typed < position)
                ++typed;
            // A tag that does not start at a typed "<" was written by _encodeFragment() and must
            // stay.
            if (typed == end || *typed != position)
                continue;
            data[position] = fullwidthLess;
            // Once its "<" is replaced, the tag is plain text again, and a "<" further inside it
            // may now start a tag. Scanning therefore resumes one character later, not behind the
            // old tag.
            scanner.resumeAt(tag->start + 1);
        }
    }

    // The HTML test needs no ">", so a typed "<p x" passes the first loop untouched and would
    // still turn the whole script into HTML. This loop catches it.
    for (qsizetype position : encoded.typedLess) {
        if (data[position] != u'<')
            continue;
        const qsizetype name = skipSpaces(text, position + 1);
        if (matchesWordAt(text, name, QLatin1StringView("p")) ||
            matchesWordAt(text, name, QLatin1StringView("br")) ||
            matchesWordAt(text, name, QLatin1StringView("span")) ||
            matchesWordAt(text, name, QLatin1StringView("div")))
            data[position] = fullwidthLess;
    }
}

// ---- reader ----

EditorDocument ManuscriptRichTextCodec::decodeToDocument(const QString &text) {
    if (_looksLikeExtractHtml(text))
        return _decodeExtractHtml(text);
    EditorDocument document;
    // An empty script still gives a document with one empty line.
    if (text.isEmpty()) {
        document.insertText(QStringLiteral("\n"));
        return document;
    }
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        // Trailing blanks are ignored only for the heading test; an ordinary line keeps them.
        // "<h2>Title</h2>" has 14 characters, so 4 are skipped in front and 14 - 9 = 5 are kept:
        // "Title".
        const QStringView bare = trimmedEnd(line);
        if (const std::optional<int> heading = headingOf(bare))
            _appendLineOps(document, bare.sliced(4, bare.size() - 9).toString(), heading);
        else
            _appendLineOps(document, line.toString(), std::nullopt);
    }
    return document;
}

void ManuscriptRichTextCodec::_appendLineOps(EditorDocument &operations, const QString &line,
                                             std::optional<int> header) {
    // State and stack are new for each line, so a tag left open ends with its line.
    StyleState state;
    QList<StyleState> stack;
    TagScanner scanner(line);
    qsizetype position = 0;
    while (const std::optional<TagMatch> tag = scanner.next()) {
        if (tag->start > position)
            operations.insertText(line.sliced(position, tag->start - position), state.attributes());
        // The tag itself is never inserted, even if _consumeTag() does not know it and returns the
        // state unchanged.
        state = _consumeTag(line.sliced(tag->start, tag->end - tag->start), state, stack);
        position = tag->end;
    }
    if (position < line.size())
        operations.insertText(line.sliced(position), state.attributes());
    QVariantMap lineAttributes;
    if (header)
        lineAttributes.insert(QStringLiteral("header"), *header);
    // A heading's "\n" carries the level, which keeps it apart from text with other attributes,
    // and encodeFromDocument() reads it from there.
    operations.insertText(QStringLiteral("\n"), lineAttributes);
}

ManuscriptRichTextCodec::StyleState ManuscriptRichTextCodec::_consumeTag(const QString &tag,
                                                                         const StyleState &state,
                                                                         QList<StyleState> &stack) {
    const QString lower = tag.toLower();
    // Saves the state from before the tag, also when the tag has no readable value, so that its
    // closing tag finds its own entry.
    const auto push = [&](const StyleState::Change &change) {
        stack.append(state);
        return state.copyWith(change);
    };
    // Closing tags go by position, not by name: in "<b>x<i>y</b>z</i>" the "</b>" takes back the
    // italic, and "z" is bold. With an empty stack, only the named property is switched off.
    const auto pop = [&](const StyleState::Change &whenEmpty) {
        if (!stack.isEmpty())
            return stack.takeLast();
        return state.copyWith(whenEmpty);
    };
    using Change = StyleState::Change;
    const auto with = [](auto set) {
        Change change;
        set(change);
        return change;
    };
    if (lower == u"<b>")
        return push(with([](Change &c) { c.bold = true; }));
    if (lower == u"</b>")
        return pop(with([](Change &c) { c.bold = false; }));
    if (lower == u"<i>")
        return push(with([](Change &c) { c.italic = true; }));
    if (lower == u"</i>")
        return pop(with([](Change &c) { c.italic = false; }));
    // Tags that carry a value are matched by their beginning; b and i must match exactly. The
    // value is read from tag, not from lower, because _extractColorHex() accepts "color" in lower
    // case only.
    if (lower.startsWith(u"<size"))
        return push(with([&](Change &c) { c.fontSizePx = _extractSizeVal(tag); }));
    if (lower == u"</size>")
        return pop(with([](Change &c) { c.clearFontSize = true; }));
    if (lower.startsWith(u"<fc"))
        return push(with([&](Change &c) { c.textColorHex = _extractColorHex(tag); }));
    if (lower == u"</fc>")
        return pop(with([](Change &c) { c.clearTextColor = true; }));
    if (lower.startsWith(u"<u")) {
        return push(with([&](Change &c) {
            c.underline = true;
            c.underlineColorHex = _extractColorHex(tag);
        }));
    }
    if (lower == u"</u>") {
        return pop(with([](Change &c) {
            c.underline = false;
            c.clearUnderlineColor = true;
        }));
    }
    if (lower.startsWith(u"<mark"))
        return push(with([&](Change &c) { c.backgroundColorHex = _extractColorHex(tag); }));
    if (lower == u"</mark>")
        return pop(with([](Change &c) { c.clearBackgroundColor = true; }));
    return state;
}

// color\s*=\s*['"](#[0-9a-fA-F]{6,8})['"], first match, attribute name in lower case only.
std::optional<QString> ManuscriptRichTextCodec::_extractColorHex(const QString &tag) {
    const QStringView text(tag);
    for (qsizetype at = text.indexOf(u"color"); at >= 0; at = text.indexOf(u"color", at + 1)) {
        qsizetype i = skipSpaces(text, at + 5);
        if (i >= text.size() || text[i] != u'=')
            continue;
        i = skipSpaces(text, i + 1);
        if (i + 1 >= text.size() || (text[i] != u'"' && text[i] != u'\'') || text[i + 1] != u'#')
            continue;
        const qsizetype digitsStart = i + 2;
        qsizetype digitsEnd = digitsStart;
        // The whole run of digits is read before counting, so nine digits are refused, not cut to
        // eight.
        while (digitsEnd < text.size() && isHexDigit(text[digitsEnd]))
            ++digitsEnd;
        const qsizetype count = digitsEnd - digitsStart;
        if (count < 6 || count > 8 || digitsEnd >= text.size() ||
            (text[digitsEnd] != u'"' && text[digitsEnd] != u'\''))
            continue;
        // Seven digits pass the count but make no colour, so the result is then none. The slice
        // starts one earlier to include the "#".
        return _normalizeColorHex(text.sliced(digitsStart - 1, count + 1).toString());
    }
    return std::nullopt;
}

// val\s*=\s*['"]?(\d{1,3})['"]?, first match, any case.
std::optional<QString> ManuscriptRichTextCodec::_extractSizeVal(const QString &tag) {
    const QStringView text(tag);
    const QLatin1StringView val("val");
    for (qsizetype at = findCaseless(text, val, 0); at >= 0; at = findCaseless(text, val, at + 1)) {
        qsizetype i = skipSpaces(text, at + 3);
        if (i >= text.size() || text[i] != u'=')
            continue;
        i = skipSpaces(text, i + 1);
        // A quote is skipped only when a digit follows; otherwise no digits are found and the
        // search goes on.
        if (i < text.size() && (text[i] == u'"' || text[i] == u'\'') && i + 1 < text.size() &&
            isDecimalDigit(text[i + 1]))
            ++i;
        qsizetype end = i;
        // At most three digits are taken, so val="1234" gives "123".
        while (end < text.size() && end - i < 3 && isDecimalDigit(text[end]))
            ++end;
        if (end > i)
            return text.sliced(i, end - i).toString();
    }
    return std::nullopt;
}

ManuscriptRichTextCodec::StyleState
ManuscriptRichTextCodec::StyleState::copyWith(const Change &change) const {
    // An empty field in the change means "keep", so an unreadable colour leaves the outer one in
    // force. Removing a value therefore needs its own clear flag, and those are applied last, so
    // they win over a value set in the same change.
    StyleState next = *this;
    next.bold = change.bold.value_or(bold);
    next.italic = change.italic.value_or(italic);
    next.underline = change.underline.value_or(underline);
    if (change.underlineColorHex)
        next.underlineColorHex = change.underlineColorHex;
    if (change.textColorHex)
        next.textColorHex = change.textColorHex;
    if (change.backgroundColorHex)
        next.backgroundColorHex = change.backgroundColorHex;
    if (change.fontSizePx)
        next.fontSizePx = change.fontSizePx;
    if (change.clearUnderlineColor)
        next.underlineColorHex.reset();
    if (change.clearTextColor)
        next.textColorHex.reset();
    if (change.clearBackgroundColor)
        next.backgroundColorHex.reset();
    if (change.clearFontSize)
        next.fontSizePx.reset();
    return next;
}

QVariantMap ManuscriptRichTextCodec::StyleState::attributes() const {
    QVariantMap map;
    if (bold)
        map.insert(QStringLiteral("bold"), true);
    if (italic)
        map.insert(QStringLiteral("italic"), true);
    if (underline)
        map.insert(QStringLiteral("underline"), true);
    // Both colours share one attribute and the text colour wins. Reading <fc
    // color="#FF0000"><u>x</u></fc> gives underline plus that colour, which _encodeFragment()
    // writes back as <u color="#FF0000">x</u>.
    if (const std::optional<QString> color = textColorHex ? textColorHex : underlineColorHex)
        map.insert(QStringLiteral("color"), *color);
    if (backgroundColorHex)
        map.insert(QStringLiteral("background"), *backgroundColorHex);
    if (fontSizePx)
        map.insert(QStringLiteral("size"), *fontSizePx);
    return map;
}
