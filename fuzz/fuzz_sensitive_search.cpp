// Fuzzes the sensitive-word search: the marks must be exactly the union of every occurrence
// of every word (compared with a plain search at every position), merged where they touch,
// and no mark may begin or end inside a surrogate pair.
//
// Input: a list of words and a text, as UTF-16 units separated by 0xFFFF. Each byte below 0xF0
// picks one of a few units (letters, a space, both halves of a pair, a CJK character, a line
// break) so that words and texts share many units; a byte from 0xF0 up takes the next two
// bytes as a raw unit.
#include "features/sensitive_page/sensitive_hit_matcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr char16_t kSeparator = 0xFFFF;
constexpr char16_t kPicked[] = {u'a', u'b', u' ', 0xD83D, 0xDE00, 0xDE01, u'坏', u'\n', kSeparator};

QString decode(const uint8_t *data, size_t size) {
    QString units;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] < 0xF0) {
            units.append(QChar(kPicked[data[i] % std::size(kPicked)]));
        } else if (i + 2 < size) {
            units.append(QChar(char16_t(data[i + 1] | data[i + 2] << 8)));
            i += 2;
        }
    }
    return units;
}

bool isPairStart(const QString &text, qsizetype at) {
    return at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
}

// The matcher's word rule stated the simple way: a word counts unless it is blank or has half
// a pair at one of its ends.
bool counts(const QString &word) {
    return !word.trimmed().isEmpty() && !word.front().isLowSurrogate() &&
           !word.back().isHighSurrogate();
}

QList<SensitiveHitMatcher::Range> referenceMarks(const QStringList &words, const QString &text) {
    std::vector<bool> marked(size_t(text.size()), false);
    for (const QString &word : words) {
        if (!counts(word))
            continue;
        for (qsizetype at = 0; at + word.size() <= text.size(); ++at)
            if (QStringView(text).mid(at, word.size()) == word)
                for (qsizetype unit = at; unit < at + word.size(); ++unit)
                    marked[size_t(unit)] = true;
    }
    QList<SensitiveHitMatcher::Range> ranges;
    for (qsizetype unit = 0; unit < text.size(); ++unit) {
        if (!marked[size_t(unit)])
            continue;
        if (unit > 0 && marked[size_t(unit - 1)])
            ++ranges.last().length;
        else
            ranges.append({int(unit), 1});
    }
    return ranges;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QStringList parts = decode(data, size).split(QChar(kSeparator));
    const QString text = parts.takeLast();
    const QStringList &words = parts;
    const QList<SensitiveHitMatcher::Range> marks = SensitiveHitMatcher(words).marks(text);
    if (marks != referenceMarks(words, text))
        std::abort();
    for (const SensitiveHitMatcher::Range &range : marks) {
        const qsizetype end = range.start + range.length;
        if (range.length <= 0 || end > text.size() || isPairStart(text, range.start - 1) ||
            isPairStart(text, end - 1))
            std::abort();
    }
    return 0;
}
