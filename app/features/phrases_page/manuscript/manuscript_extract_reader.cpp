/*
 * Turns simple HTML into an EditorDocument whose text carries bold, underline, text colour and
 * background. _decodeExtractHtml() walks the tags once from left to right: the text between them
 * has its entities decoded and gets the style in force, while opening and closing tags push and
 * pop styles on a stack. openStyled() works out the style inside a tag from the current one, the
 * tag's own meaning and its style attribute, which the CSS helpers scan by hand.
 * _looksLikeExtractHtml() is a separate test that the decoder does not run itself, so choosing
 * between HTML and plain text is up to the caller.
 */
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"

#include "features/phrases_page/manuscript/manuscript_scan.h"

using namespace manuscript_scan;

namespace {

// The underscore is a word character but no part of a tag name, so <b_x> is read as b.
bool isAsciiAlnum(QChar c) {
    return isAsciiWordChar(c) && c != u'_';
}

// Group 1 of ^</?\s*([a-zA-Z0-9]+), lower-cased; empty when the tag has no name.
QString tagName(QStringView tag) {
    // Index 0 is the "<". A slash counts only right behind it: </ P> gives p, while < /p> gives an
    // empty name, which the decoder ignores.
    qsizetype i = 1;
    if (i < tag.size() && tag[i] == u'/')
        ++i;
    i = skipSpaces(tag, i);
    const qsizetype start = i;
    while (i < tag.size() && isAsciiAlnum(tag[i]))
        ++i;
    return tag.sliced(start, i - start).toString().toLower();
}

// Group 2 of style\s*=\s*(['"])(.*?)\1, any case, "." matching line breaks too.
std::optional<QStringView> styleAttribute(QStringView tag) {
    // A "style" without "=" or without an opening quote is passed over and the search goes on. The
    // value ends at the same kind of quote that opened it, so single quotes may enclose double
    // ones. The result points into the tag's text, which must outlive it.
    const QLatin1StringView style("style");
    for (qsizetype at = findCaseless(tag, style, 0); at >= 0;
         at = findCaseless(tag, style, at + 1)) {
        qsizetype i = skipSpaces(tag, at + 5);
        if (i >= tag.size() || tag[i] != u'=')
            continue;
        i = skipSpaces(tag, i + 1);
        if (i >= tag.size() || (tag[i] != u'"' && tag[i] != u'\''))
            continue;
        const qsizetype close = tag.indexOf(tag[i], i + 1);
        if (close >= 0)
            return tag.sliced(i + 1, close - i - 1);
    }
    return std::nullopt;
}

// `name`\s*:\s*(#[0-9a-fA-F]{3,8}) at `at`, or none.
std::optional<QString> cssHexAfter(QStringView style, qsizetype at) {
    // Takes at most 8 digits and refuses fewer than 3: #12 gives none, and a ninth digit is left
    // out.
    qsizetype i = skipSpaces(style, at);
    if (i >= style.size() || style[i] != u':')
        return std::nullopt;
    i = skipSpaces(style, i + 1);
    if (i >= style.size() || style[i] != u'#')
        return std::nullopt;
    qsizetype end = i + 1;
    while (end < style.size() && end - i - 1 < 8 && isHexDigit(style[end]))
        ++end;
    if (end - i - 1 < 3)
        return std::nullopt;
    return style.sliced(i, end - i).toString();
}

// True for an empty text as well.
bool allPatternSpace(const QString &text) {
    for (QChar c : text) {
        if (!isPatternSpace(c))
            return false;
    }
    return true;
}

// A decimal or hexadecimal character reference's code point; none when it is not one or lies
// beyond U+10FFFF. `end` receives the position after the ";".
std::optional<char32_t> numericReference(QStringView text, qsizetype at, qsizetype &end) {
    // The caller has checked that "&#" stands at `at`. In "&#x41;" the digits 4 and 1 give 4 * 16
    // + 1 = 65, the letter A.
    qsizetype i = at + 2; // after "&#"
    int base = 10;
    if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    }
    const qsizetype digitsStart = i;
    quint64 value = 0;
    bool tooLarge = false;
    while (i < text.size() && (base == 16 ? isHexDigit(text[i]) : isDecimalDigit(text[i]))) {
        const char16_t u = text[i].unicode();
        // Setting the bit 0x20 lower-cases a letter, so F and f both give 15.
        const int digit = u <= '9' ? u - '0' : (u | 0x20) - 'a' + 10;
        value = value * base + digit;
        // Holding the value just past the limit keeps it from overflowing however many digits
        // follow, while the loop still runs to the last of them.
        if (value > 0x10FFFF) {
            tooLarge = true;
            value = 0x110000;
        }
        ++i;
    }
    // A surrogate code point is half of a character: such a reference stays as written, like
    // one beyond Unicode.
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (i == digitsStart || i >= text.size() || text[i] != u';' || tooLarge || surrogate)
        return std::nullopt;
    // Written only on success; after none, `end` tells nothing.
    end = i + 1;
    return char32_t(value);
}

} // namespace

// Expects a lower-cased name, as tagName() gives it.
bool ManuscriptRichTextCodec::_isExtractBlockTag(const QString &name) {
    static const QStringList blocks = {
        QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("li"), QStringLiteral("tr"),
        QStringLiteral("h1"), QStringLiteral("h2"),  QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6")};
    return blocks.contains(name);
}

// Looks behind each "<" for p, br, span or div and stops at the first hit. Blanks may come between
// but a slash may not, so a lone </p> does not count, nor does "1 < 2".
bool ManuscriptRichTextCodec::_looksLikeExtractHtml(const QString &text) {
    const QStringView view(text);
    for (qsizetype less = view.indexOf(u'<'); less >= 0; less = view.indexOf(u'<', less + 1)) {
        const qsizetype name = skipSpaces(view, less + 1);
        if (matchesWordAt(view, name, QLatin1StringView("p")) ||
            matchesWordAt(view, name, QLatin1StringView("br")) ||
            matchesWordAt(view, name, QLatin1StringView("span")) ||
            matchesWordAt(view, name, QLatin1StringView("div")))
            return true;
    }
    return false;
}

// Only what is set gets a key. Plain text thus has an empty map, and neighbouring inserts of the
// same style compare equal and merge in the document.
QVariantMap ManuscriptRichTextCodec::ExtractStyle::attributes() const {
    QVariantMap map;
    if (bold)
        map.insert(QStringLiteral("bold"), true);
    if (underline)
        map.insert(QStringLiteral("underline"), true);
    if (textColorHex)
        map.insert(QStringLiteral("color"), *textColorHex);
    if (backgroundColorHex)
        map.insert(QStringLiteral("background"), *backgroundColorHex);
    return map;
}

// For <p>A</p><p><br></p><p>B</p> the first </p> and the <br> each write a break, the second </p>
// is the third in a row and is dropped, and the result is "A\n\nB\n". Tags with names not handled
// below change nothing, and the text inside them is kept.
EditorDocument ManuscriptRichTextCodec::_decodeExtractHtml(const QString &text) {
    EditorDocument document;
    ExtractStyle style;
    QList<ExtractStyle> stack;
    int breaks = 0;
    // Blank text, such as the indentation between two tags, is dropped and does not reset
    // `breaks`; otherwise it would let more empty lines through. Entities are decoded first, so a
    // lone "&nbsp;" counts as blank too.
    const auto pushText = [&](QStringView raw) {
        const QString decoded = _decodeHtmlEntities(raw.toString());
        if (decoded.isEmpty() || allPatternSpace(decoded))
            return;
        document.insertText(decoded, style.attributes());
        breaks = 0;
    };
    // `breaks` counts the line breaks since the last text. Two are the most in a row, which is one
    // empty line. The "\n" carries no attributes, so h1 to h6 give lines like those of p.
    const auto lineBreak = [&] {
        if (breaks >= 2)
            return;
        document.insertText(QStringLiteral("\n"));
        ++breaks;
    };
    // A closing tag with nothing open leaves the style as it is.
    const auto pop = [&] {
        if (!stack.isEmpty())
            style = stack.takeLast();
    };
    // Saves the outer style before replacing it, so that the closing tag can bring it back.
    const auto open = [&](QStringView tag, bool bold, bool underline) {
        stack.append(style);
        style = openStyled(tag.toString(), style, bold, underline);
    };

    TagScanner scanner(text);
    qsizetype position = 0;
    while (const std::optional<TagMatch> match = scanner.next()) {
        // The text before the tag is written first, under the style that held before this tag
        // changes it.
        if (match->start > position)
            pushText(QStringView(text).sliced(position, match->start - position));
        position = match->end;
        const QStringView tag = QStringView(text).sliced(match->start, match->end - match->start);
        const QString name = tagName(tag);
        const bool closing = tag.startsWith(u"</");
        const bool selfClosing = tag.endsWith(u"/>");
        if (name == u"br") {
            lineBreak();
        } else if (_isExtractBlockTag(name)) {
            if (closing) {
                pop();
                lineBreak();
            } else if (selfClosing) {
                // A self-closing block has no closing tag to pop for it, so it pushes nothing and
                // only breaks the line.
                lineBreak();
            } else {
                open(tag, false, false);
            }
        } else if (name == u"b" || name == u"strong") {
            closing ? pop() : open(tag, true, false);
        } else if (name == u"u") {
            closing ? pop() : open(tag, false, true);
        } else if (name == u"span") {
            closing ? pop() : open(tag, false, false);
        }
    }
    // The rest behind the last tag, or the whole input when it has no tag.
    if (position < text.size())
        pushText(QStringView(text).sliced(position));
    // Zero means that text came last or that nothing was written. Either way this makes the
    // document end with "\n", even for an empty input.
    if (breaks == 0)
        document.insertText(QStringLiteral("\n"));
    return document;
}

// Starts from the enclosing style, so nested tags add up: a span with color:#f00 inside <b> is
// bold and red. A colour of the tag replaces the inherited one; when none can be read, the
// inherited one stays.
ManuscriptRichTextCodec::ExtractStyle
ManuscriptRichTextCodec::openStyled(const QString &tag, const ExtractStyle &current, bool bold,
                                    bool underline) {
    ExtractStyle next = current;
    next.bold = current.bold || bold;
    next.underline = current.underline || underline;
    const std::optional<QStringView> style = styleAttribute(tag);
    if (!style)
        return next;
    const QString value = style->toString();
    if (const std::optional<QString> background = _extractCssColor(value, true))
        next.backgroundColorHex = background;
    if (const std::optional<QString> color = _extractCssColor(value, false))
        next.textColorHex = color;
    if (_styleMeansBold(value))
        next.bold = true;
    if (_styleMeansUnderline(value))
        next.underline = true;
    return next;
}

// Finds the first declaration of the property that has a hex value. In "color: red; color: #333"
// the first has none, so the second is taken. When there is no hex value at all the answer is
// none.
std::optional<QString> ManuscriptRichTextCodec::_extractCssColor(const QString &style,
                                                                 bool background) {
    const QStringView view(style);
    const QLatin1StringView name =
        background ? QLatin1StringView("background-color") : QLatin1StringView("color");
    for (qsizetype at = findCaseless(view, name, 0); at >= 0;
         at = findCaseless(view, name, at + 1)) {
        // Keeps the "color" inside "background-color" or another longer name from being read as
        // the text colour.
        if (!background && at > 0 && (isAsciiWordChar(view[at - 1]) || view[at - 1] == u'-'))
            continue;
        if (const std::optional<QString> hex = cssHexAfter(view, at + name.size()))
            return _normalizeCssHex(*hex);
    }
    return std::nullopt;
}

// Doubles each digit of the short form, #f0a to #ff00aa, before the common normalizing; other
// lengths go there unchanged.
std::optional<QString> ManuscriptRichTextCodec::_normalizeCssHex(const QString &value) {
    if (value.size() == 4 && value.startsWith(u'#')) {
        QString doubled(QStringLiteral("#"));
        for (qsizetype i = 1; i < 4; ++i)
            doubled += QString(2, value[i]);
        return _normalizeColorHex(doubled);
    }
    return _normalizeColorHex(value);
}

// font-weight\s*:\s*([^;]+): "bold", "bolder" or a weight of at least 600.
bool ManuscriptRichTextCodec::_styleMeansBold(const QString &style) {
    const QStringView view(style);
    const QLatin1StringView name("font-weight");
    for (qsizetype at = findCaseless(view, name, 0); at >= 0;
         at = findCaseless(view, name, at + 1)) {
        qsizetype i = skipSpaces(view, at + name.size());
        if (i >= view.size() || view[i] != u':')
            continue;
        ++i;
        qsizetype end = view.indexOf(u';', i);
        if (end < 0)
            end = view.size();
        // With nothing between the colon and the ";" there is no value to judge, so a later
        // declaration may decide.
        if (end == i)
            continue;
        const QString weight = trimmed(view.sliced(i, end - i)).toString().toLower();
        bool isNumber = false;
        const qint64 number = weight.toLongLong(&isNumber);
        // The first declaration with a value settles it: "font-weight: 400; font-weight: bold" is
        // not bold.
        return weight == u"bold" || weight == u"bolder" || (isNumber && number >= 600);
    }
    return false;
}

// text-decoration[^;]*underline
bool ManuscriptRichTextCodec::_styleMeansUnderline(const QString &style) {
    const QStringView view(style);
    const QLatin1StringView name("text-decoration");
    // Each round covers one declaration. In "text-decoration: none; text-decoration-line:
    // underline" the first ends at the ";" without a hit, and the second matches because its name
    // begins with the one searched for.
    qsizetype at = findCaseless(view, name, 0);
    while (at >= 0) {
        qsizetype end = view.indexOf(u';', at);
        if (end < 0)
            end = view.size();
        // Only up to the ";": a search to the end would make this quadratic.
        if (findCaseless(view.first(end), QLatin1StringView("underline"), at + name.size()) >= 0)
            return true;
        // Every later occurrence before the same ";" sees the same rest: skip past it.
        if (end >= view.size())
            return false;
        at = findCaseless(view, name, end + 1);
    }
    return false;
}

// Decodes in a single pass and does not read its own output again, so "&amp;lt;" becomes the text
// "&lt;" and not "<". References it does not know, such as "&copy;", stay as written.
QString ManuscriptRichTextCodec::_decodeHtmlEntities(const QString &text) {
    static const std::pair<QLatin1StringView, QChar> named[] = {
        {QLatin1StringView("&nbsp;"), QChar(u' ')}, {QLatin1StringView("&lt;"), QChar(u'<')},
        {QLatin1StringView("&gt;"), QChar(u'>')},   {QLatin1StringView("&quot;"), QChar(u'"')},
        {QLatin1StringView("&#39;"), QChar(u'\'')}, {QLatin1StringView("&amp;"), QChar(u'&')}};
    const QStringView view(text);
    qsizetype amp = view.indexOf(u'&');
    if (amp < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype position = 0;
    while (amp >= 0) {
        // Copies the stretch since the last "&" unchanged. `position` is the first character not
        // yet handled.
        out += view.sliced(position, amp - position);
        position = amp + 1;
        bool replaced = false;
        for (const auto &[entity, character] : named) {
            if (view.sliced(amp).startsWith(entity)) {
                out += character;
                position = amp + entity.size();
                replaced = true;
                break;
            }
        }
        // The look at the next character makes sure of the "&#" that numericReference() skips
        // unchecked.
        if (!replaced && amp + 1 < view.size() && view[amp + 1] == u'#') {
            qsizetype end = 0;
            if (const std::optional<char32_t> code = numericReference(view, amp, end)) {
                // A QChar holds 16 bits, so a code point above U+FFFF takes two: "&#x1F600;"
                // becomes D83D and DE00.
                if (QChar::requiresSurrogates(*code)) {
                    out += QChar(QChar::highSurrogate(*code));
                    out += QChar(QChar::lowSurrogate(*code));
                } else {
                    out += QChar(char16_t(*code));
                }
                position = end;
                replaced = true;
            }
        }
        // Only the "&" itself is written here. The search goes on right behind it, so in "&&lt;"
        // the second one is still decoded and the result is "&<".
        if (!replaced)
            out += u'&';
        amp = view.indexOf(u'&', position);
    }
    out += view.sliced(position);
    return out;
}
