#include "features/sensitive_page/sensitive_hit_matcher.h"

#include <algorithm>

SensitiveHitMatcher::SensitiveHitMatcher(const QStringList &words) {
    QStringList kept;
    for (const QString &word : words)
        if (!word.trimmed().isEmpty() && !kept.contains(word))
            kept.append(word);
    if (kept.isEmpty())
        return;
    // Longest first: at one position the alternation then takes the longest word, and the
    // search goes on from the next position, so shorter words inside or overlapping it are
    // found as well.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList escaped;
    for (const QString &word : std::as_const(kept))
        escaped.append(QRegularExpression::escape(word));
    pattern_.setPattern(QStringLiteral("(") + escaped.join(u'|') + u')');
    pattern_.optimize();
}

QList<SensitiveHitMatcher::Range> SensitiveHitMatcher::marks(const QString &text) const {
    QList<Range> ranges;
    if (isEmpty() || text.isEmpty())
        return ranges;
    qsizetype from = 0;
    while (from < text.size()) {
        const QRegularExpressionMatch match = pattern_.match(text, from);
        if (!match.hasMatch())
            break;
        const int start = int(match.capturedStart());
        const int end = int(match.capturedEnd());
        if (!ranges.isEmpty() && start <= ranges.last().start + ranges.last().length)
            ranges.last().length = std::max(ranges.last().length, end - ranges.last().start);
        else
            ranges.append({start, end - start});
        from = start + 1;
    }
    return ranges;
}
