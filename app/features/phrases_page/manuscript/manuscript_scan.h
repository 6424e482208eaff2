#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <optional>

// Hand-written forms of the few patterns the manuscript reader needs, so that every input,
// however malformed, is read in one linear pass (a backtracking "<[^>]+>" search is quadratic
// on a long run of "<").
namespace manuscript_scan {

// The blanks that a pattern's "\s" stands for.
bool isPatternSpace(QChar c);
// The blanks that trimming removes: the pattern blanks and U+0085.
bool isTrimSpace(QChar c);
bool isAsciiWordChar(QChar c);
bool isHexDigit(QChar c);
bool isDecimalDigit(QChar c);

QStringView trimmedEnd(QStringView text);
QStringView trimmed(QStringView text);

// Whether `word` (lower-case ASCII) occurs at `at`, compared without regard to ASCII case.
bool matchesAt(QStringView text, qsizetype at, QLatin1StringView word);
// Whether `word` occurs at `at` and is not followed by a word character.
bool matchesWordAt(QStringView text, qsizetype at, QLatin1StringView word);
qsizetype skipSpaces(QStringView text, qsizetype at);
// The next occurrence of `word` (lower-case ASCII) at or after `from`, any ASCII case; -1 if none.
qsizetype findCaseless(QStringView text, QLatin1StringView word, qsizetype from);

struct TagMatch {
    qsizetype start;
    qsizetype end; // one past the closing ">"
};

// Finds "<", one or more units other than ">", and ">", left to right, like a global search
// for "<[^>]+>".
class TagScanner {
public:
    explicit TagScanner(QStringView text)
        : text_(text) {}
    std::optional<TagMatch> next();
    // Continues the search at `position` (used when a found "<" turns out not to open a tag).
    void resumeAt(qsizetype position) { position_ = position; }

private:
    QStringView text_;
    qsizetype position_ = 0;
    qsizetype nextGreater_ = -2; // cached position of the next ">", -1 when none is left
};

} // namespace manuscript_scan
