#pragma once

#include <QList>
#include <QRegularExpression>
#include <QStringList>

// Where the hit words of a check stand in a text. Words match literally and case-sensitively
// ("a.b", "(" and "a|b" are words, never patterns); words that are blank after trimming are
// ignored. Every occurrence of every word is marked, overlapping ones included, so a hit
// word is never shown half marked. The pattern is compiled once per word list.
class SensitiveHitMatcher {
public:
    struct Range {
        int start = 0;
        int length = 0;
        bool operator==(const Range &) const = default;
    };

    explicit SensitiveHitMatcher(const QStringList &words = {});

    bool isEmpty() const { return !pattern_.isValid() || pattern_.pattern().isEmpty(); }
    // The marked ranges of `text`, in order, merged where they touch or overlap.
    QList<Range> marks(const QString &text) const;

private:
    QRegularExpression pattern_;
};
