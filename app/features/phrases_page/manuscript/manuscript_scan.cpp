/*
 * Character classes, ASCII-only word matching and a tag finder, all working by index on string
 * views without copying text. matchesAt is the base: the whole-word test and the caseless search
 * confirm their hits through it. TagScanner keeps its place and the last ">" it found between
 * calls, which is what holds a full scan to one walk over the text.
 */
#include "features/phrases_page/manuscript/manuscript_scan.h"

namespace manuscript_scan {

bool isPatternSpace(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 || u == 0xFEFF)
        return true;
    return (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F ||
           u == 0x205F || u == 0x3000;
}

bool isTrimSpace(QChar c) {
    return c.unicode() == 0x85 || isPatternSpace(c);
}

bool isAsciiWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool isDecimalDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

QStringView trimmedEnd(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && isTrimSpace(text[end - 1]))
        --end;
    return text.first(end);
}

QStringView trimmed(QStringView text) {
    // The end is cut first, so a text of blanks only is already empty here and the loop below does
    // not run.
    text = trimmedEnd(text);
    qsizetype start = 0;
    while (start < text.size() && isTrimSpace(text[start]))
        ++start;
    return text.sliced(start);
}

static char16_t asciiLower(char16_t u) {
    return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u;
}

bool matchesAt(QStringView text, qsizetype at, QLatin1StringView word) {
    // A word that would run past the end is a plain miss, so callers may probe any index, negative
    // ones included.
    if (at < 0 || at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiLower(text[at + i].unicode()) != char16_t(word[i].unicode()))
            return false;
    }
    return true;
}

bool matchesWordAt(QStringView text, qsizetype at, QLatin1StringView word) {
    if (!matchesAt(text, at, word))
        return false;
    const qsizetype after = at + word.size();
    // The end of the text counts as a word boundary: "b" matches in "b>" and as the last unit, but
    // not in "br".
    return after >= text.size() || !isAsciiWordChar(text[after]);
}

qsizetype skipSpaces(QStringView text, qsizetype at) {
    while (at < text.size() && isPatternSpace(text[at]))
        ++at;
    return at;
}

qsizetype findCaseless(QStringView text, QLatin1StringView word, qsizetype from) {
    // Qt's caseless search also folds some non-ASCII letters (the Kelvin sign to "k"); the
    // patterns this stands for fold ASCII only, so such hits are skipped.
    while (true) {
        const qsizetype found = text.indexOf(word, from, Qt::CaseInsensitive);
        if (found < 0 || matchesAt(text, found, word))
            return found;
        from = found + 1;
    }
}

std::optional<TagMatch> TagScanner::next() {
    while (true) {
        const qsizetype less = text_.indexOf(u'<', position_);
        if (less < 0)
            return std::nullopt;
        if (nextGreater_ == -1)
            return std::nullopt;
        // The ">" is looked up again only once it lies at or before this "<", so a long run of "<"
        // ahead of one distant ">" costs a single lookup. This relies on the search moving
        // forward: resuming before the last found "<" could miss a nearer ">".
        if (nextGreater_ <= less)
            nextGreater_ = text_.indexOf(u'>', less + 1);
        if (nextGreater_ < 0) {
            nextGreater_ = -1;
            return std::nullopt;
        }
        if (nextGreater_ == less + 1) {
            // "<>" has nothing between its signs and is no tag. In "<><b>" the search goes on at
            // index 1 and returns start 2, end 5.
            position_ = less + 1;
            continue;
        }
        position_ = nextGreater_ + 1;
        return TagMatch{less, nextGreater_ + 1};
    }
}

} // namespace manuscript_scan
