/*
 * Reads HTML in one forward pass and hands it out as views into the caller's text, which must
 * outlive the scanner and its tokens. next() moves a single position from token to token;
 * rawTextUntilEndTag() moves the same position, so it belongs right after the start tag whose
 * content it reads. Tokens keep attributes and character references as written, and
 * forEachHtmlAttribute() and decodeHtmlEntities() take them apart on demand. Broken input raises
 * no error: an unfinished comment, tag or quoted value simply runs to the end of the text.
 */
#include "features/phrases_page/editor/html_scanner.h"

#include <QHash>

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isTagSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Changes A to Z only, independent of locale, so no letter outside ASCII can come to equal an HTML
// name.
char16_t lowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Names of the characters U+00A0 to U+00FF, in order.
constexpr const char *latin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
// A name's place gives its character ("copy" is at index 9, hence U+00A9), so one name missing or
// too many would shift all that follow.
static_assert(std::size(latin1Names) == 96);

// The name stands without "&" and ";", as readReference() looks it up.
struct NamedCharacter {
    const char *name;
    char32_t character;
};

// Punctuation, typography and symbols that documents spell by name.
constexpr NamedCharacter otherNames[] = {
    {"quot", 34},     {"amp", 38},      {"apos", 39},     {"lt", 60},       {"gt", 62},
    {"OElig", 338},   {"oelig", 339},   {"Scaron", 352},  {"scaron", 353},  {"Yuml", 376},
    {"fnof", 402},    {"circ", 710},    {"tilde", 732},   {"ensp", 8194},   {"emsp", 8195},
    {"thinsp", 8201}, {"zwnj", 8204},   {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},
    {"ndash", 8211},  {"mdash", 8212},  {"lsquo", 8216},  {"rsquo", 8217},  {"sbquo", 8218},
    {"ldquo", 8220},  {"rdquo", 8221},  {"bdquo", 8222},  {"dagger", 8224}, {"Dagger", 8225},
    {"bull", 8226},   {"hellip", 8230}, {"permil", 8240}, {"prime", 8242},  {"Prime", 8243},
    {"lsaquo", 8249}, {"rsaquo", 8250}, {"oline", 8254},  {"frasl", 8260},  {"euro", 8364},
    {"trade", 8482},  {"larr", 8592},   {"uarr", 8593},   {"rarr", 8594},   {"darr", 8595},
    {"harr", 8596},   {"minus", 8722},  {"infin", 8734},  {"asymp", 8776},  {"ne", 8800},
    {"le", 8804},     {"ge", 8805},     {"loz", 9674},    {"spades", 9824}, {"clubs", 9827},
    {"hearts", 9829}, {"diams", 9830}};

// Built on the first call and kept until the program ends, so the reference stays valid. Names are
// case-sensitive: "dagger" and "Dagger" are different characters.
const QHash<QString, char32_t> &namedCharacters() {
    static const QHash<QString, char32_t> names = [] {
        QHash<QString, char32_t> result;
        for (std::size_t i = 0; i < std::size(latin1Names); ++i)
            result.insert(QLatin1String(latin1Names[i]), char32_t(0xA0 + i));
        for (const NamedCharacter &named : otherNames)
            result.insert(QLatin1String(named.name), named.character);
        return result;
    }();
    return names;
}

void appendCodePoint(QString &out, char32_t code) {
    // NUL, surrogates and values beyond Unicode are not characters.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    // QString holds UTF-16, so a character above U+FFFF takes two units: U+1F600 becomes D83D
    // DE00.
    if (QChar::requiresSurrogates(code)) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(char16_t(code));
    }
}

// Reads the reference after the "&" at `at`; returns the position after it, or `at` when there
// is none.
qsizetype readReference(QStringView text, qsizetype at, QString &out) {
    qsizetype end = at + 1;
    if (end < text.size() && text[end] == u'#') {
        ++end;
        const bool hex = end < text.size() && (text[end] == u'x' || text[end] == u'X');
        if (hex)
            ++end;
        const qsizetype digitsStart = end;
        char32_t code = 0;
        // Eight digits at most keep `code` within 32 bits, even in hexadecimal; further digits are
        // left as text.
        while (end < text.size() && end - digitsStart < 8) {
            const char16_t c = lowerAscii(text[end].unicode());
            int value = -1;
            if (c >= u'0' && c <= u'9')
                value = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                value = c - u'a' + 10;
            if (value < 0)
                break;
            // For "&#x4E2D;" the code goes 4, 78, 1250, 20013.
            code = code * (hex ? 16 : 10) + char32_t(value);
            ++end;
        }
        // "&#" or "&#x" without digits is no reference; nothing has been written to `out` yet.
        if (end == digitsStart)
            return at;
        appendCodePoint(out, code);
        // The closing ";" is optional, but consumed when present.
        return end < text.size() && text[end] == u';' ? end + 1 : end;
    }
    // Takes at most ten letters and digits, more than the longest known name has.
    while (end < text.size() && end - at <= 10 &&
           (isAsciiLetter(text[end]) || (text[end] >= u'0' && text[end] <= u'9')))
        ++end;
    if (end == at + 1)
        return at;
    const auto found = namedCharacters().constFind(text.sliced(at + 1, end - at - 1).toString());
    if (found == namedCharacters().cend())
        return at;
    appendCodePoint(out, *found);
    return end < text.size() && text[end] == u';' ? end + 1 : end;
}

} // namespace

// Only `text` is lowered, so a capital in `lowerName` could never match.
bool isHtmlName(QStringView text, QLatin1StringView lowerName) {
    if (text.size() != lowerName.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The cast through uchar keeps a character above 127 from turning negative where char is
        // signed.
        if (lowerAscii(text[i].unicode()) != char16_t(uchar(lowerName[i].toLatin1())))
            return false;
    }
    return true;
}

// The same comparison for a name that is itself a piece of text, as in rawTextUntilEndTag().
bool isHtmlName(QStringView text, QStringView lowerName) {
    if (text.size() != lowerName.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (lowerAscii(text[i].unicode()) != lowerName[i].unicode())
            return false;
    }
    return true;
}

QString decodeHtmlEntities(QStringView text) {
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return text.toString();
    QString out;
    out.reserve(text.size());
    // Everything before `copied` has been dealt with; the text from there to the next "&" is still
    // to be appended.
    qsizetype copied = 0;
    while (amp >= 0) {
        out += text.sliced(copied, amp - copied);
        const qsizetype after = readReference(text, amp, out);
        // No reference here: the "&" is written as itself and stepped over, or the search would
        // find it again forever.
        if (after == amp) {
            out += u'&';
            copied = amp + 1;
        } else {
            copied = after;
        }
        // The search goes on in the source, not in the output, so "&amp;lt;" becomes "&lt;" and is
        // not decoded a second time.
        amp = text.indexOf(u'&', copied);
    }
    out += text.sliced(copied);
    return out;
}

// Visits attributes in the order written, and a repeated name once for each time it occurs. The
// views passed to `visit` point into `attributes`.
void forEachHtmlAttribute(QStringView attributes,
                          const std::function<void(QStringView, QStringView)> &visit) {
    qsizetype at = 0;
    const qsizetype size = attributes.size();
    while (at < size) {
        // A stray "/" between attributes separates them like white space.
        while (at < size && (isTagSpace(attributes[at]) || attributes[at] == u'/'))
            ++at;
        const qsizetype nameStart = at;
        while (at < size && !isTagSpace(attributes[at]) && attributes[at] != u'=' &&
               attributes[at] != u'/')
            ++at;
        const QStringView name = attributes.sliced(nameStart, at - nameStart);
        // White space is allowed around "=", so "a = b" is one attribute. Without "=" the next
        // word starts a new one, and this one gets an empty value.
        while (at < size && isTagSpace(attributes[at]))
            ++at;
        QStringView value;
        if (at < size && attributes[at] == u'=') {
            ++at;
            while (at < size && isTagSpace(attributes[at]))
                ++at;
            if (at < size && (attributes[at] == u'"' || attributes[at] == u'\'')) {
                const QChar quote = attributes[at];
                const qsizetype close = attributes.indexOf(quote, at + 1);
                // A quote that is never closed takes the rest of the attributes as its value.
                const qsizetype end = close < 0 ? size : close;
                value = attributes.sliced(at + 1, end - at - 1);
                at = end + 1;
            } else {
                const qsizetype valueStart = at;
                // An unquoted value ends at white space only, so the slashes in "href=a/b" stay in
                // it.
                while (at < size && !isTagSpace(attributes[at]))
                    ++at;
                value = attributes.sliced(valueStart, at - valueStart);
            }
        }
        // A value without a name ("=x") is read past but not reported.
        if (!name.isEmpty())
            visit(name, value);
        else if (at == nameStart)
            ++at;
    }
}

HtmlScanner::Token HtmlScanner::next() {
    const qsizetype size = html_.size();
    // Goes round again only after a comment or declaration, which yields no token. Text on both
    // sides of one therefore comes as two tokens.
    while (position_ < size) {
        const qsizetype start = position_;
        qsizetype open = html_.indexOf(u'<', start);
        // Text runs up to the next "<" that begins a tag, a comment or a declaration.
        while (open >= 0 && open + 1 < size) {
            const QChar after = html_[open + 1];
            // "a < b" and "</3" stay text, since no letter follows the "<" or "</".
            if (isAsciiLetter(after) || after == u'!' || after == u'?' ||
                (after == u'/' && open + 2 < size && isAsciiLetter(html_[open + 2])))
                break;
            open = html_.indexOf(u'<', open + 1);
        }
        // A "<" as the very last character is text too. This also ensures that a character follows
        // `open` when it is read below.
        if (open < 0 || open + 1 >= size)
            open = size;
        // Text before the tag is returned first; the next call starts at the "<" itself.
        if (open > start) {
            position_ = open;
            Token token;
            token.kind = Token::textToken;
            token.text = html_.sliced(start, open - start);
            return token;
        }
        const QChar after = html_[open + 1];
        if (after == u'!' || after == u'?') {
            skipComment(open);
            continue;
        }
        return readTag(open);
    }
    // A default token has kind `end`. The position stays at the end, so further calls return the
    // same.
    return {};
}

void HtmlScanner::skipComment(qsizetype start) {
    if (html_.sliced(start).startsWith(u"<!--")) {
        const qsizetype close = html_.indexOf(u"-->", start + 4);
        position_ = close < 0 ? html_.size() : close + 3;
        return;
    }
    // Declarations and processing instructions stop at the first ">". For "<![if
    // x]>text<![endif]>" only the two marks are skipped and the text between is read.
    const qsizetype close = html_.indexOf(u'>', start);
    position_ = close < 0 ? html_.size() : close + 1;
}

// Expects `start` at a "<" that next() has checked: a letter, or "/" and a letter, follows it.
HtmlScanner::Token HtmlScanner::readTag(qsizetype start) {
    const qsizetype size = html_.size();
    Token token;
    qsizetype at = start + 1;
    token.kind = Token::startTag;
    if (html_[at] == u'/') {
        token.kind = Token::endTag;
        ++at;
    }
    const qsizetype nameStart = at;
    while (at < size && !isTagSpace(html_[at]) && html_[at] != u'>' && html_[at] != u'/')
        ++at;
    token.name = html_.sliced(nameStart, at - nameStart);
    // The tag ends at the first ">" outside a quoted value (a value follows "=").
    const qsizetype attributesStart = at;
    // Quotes count only after "=", with white space allowed between. Thus the ">" in title="a>b"
    // does not end the tag, while a stray apostrophe elsewhere cannot swallow the text behind it.
    bool afterEquals = false;
    while (at < size && html_[at] != u'>') {
        const QChar c = html_[at];
        if (afterEquals && (c == u'"' || c == u'\'')) {
            const qsizetype close = html_.indexOf(c, at + 1);
            // An unclosed quote leads to the cut-off case below.
            at = close < 0 ? size : close + 1;
            afterEquals = false;
            continue;
        }
        if (c == u'=')
            afterEquals = true;
        else if (!isTagSpace(c))
            afterEquals = false;
        ++at;
    }
    if (at >= size) {
        // A tag cut off by the end of the text shows nothing.
        position_ = size;
        return {};
    }
    qsizetype attributesEnd = at;
    // For "<br/>" the name stops at the slash, which is then the only attribute character; it sets
    // the flag and is removed, leaving the attributes empty.
    if (attributesEnd > attributesStart && html_[attributesEnd - 1] == u'/') {
        token.selfClosing = true;
        --attributesEnd;
    }
    token.attributes = html_.sliced(attributesStart, attributesEnd - attributesStart);
    position_ = at + 1;
    return token;
}

// Returns the content without its end tag. That tag is consumed here, so next() will not report
// it.
QStringView HtmlScanner::rawTextUntilEndTag(QStringView name) {
    const qsizetype start = position_;
    qsizetype at = start;
    while ((at = html_.indexOf(u"</", at)) >= 0) {
        const qsizetype nameEnd = at + 2 + name.size();
        // The length is checked before slicing. The character after the name must end it, so
        // "</styles>" does not close "style".
        if (nameEnd <= html_.size() && isHtmlName(html_.sliced(at + 2, name.size()), name) &&
            (nameEnd == html_.size() || isTagSpace(html_[nameEnd]) || html_[nameEnd] == u'>' ||
             html_[nameEnd] == u'/')) {
            const qsizetype close = html_.indexOf(u'>', nameEnd);
            position_ = close < 0 ? html_.size() : close + 1;
            return html_.sliced(start, at - start);
        }
        // Not the wanted tag, so it remains part of the content and the search moves past this
        // "</".
        at += 2;
    }
    // Without the end tag the rest of the text is content, and the next call of next() gives
    // `end`.
    position_ = html_.size();
    return html_.sliced(start);
}
