#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Where the hit words of a check stand in a text. Words match literally and case-sensitively
// ("a.b", "(" and "a|b" are words, never patterns); words that are blank after trimming are
// ignored. Every occurrence of every word is marked, overlapping ones included, so a hit
// word is never shown half marked. The words are built into one automaton once per word list,
// and a text is read once from left to right, so marking costs time in proportion to the text
// however many words and occurrences there are.
class SensitiveHitMatcher {
public:
    struct Range {
        int start = 0;
        int length = 0;
        bool operator==(const Range &) const = default;
    };

    explicit SensitiveHitMatcher(const QStringList &words = {});

    bool isEmpty() const { return nodes_.size() <= 1; }
    // The marked ranges of `text`, in order, merged where they touch or overlap.
    QList<Range> marks(const QString &text) const;

private:
    struct Node {
        // Sorted by unit, so a step is a binary search.
        std::vector<std::pair<char16_t, int>> next;
        int fallback = 0;
        // The longest word that ends here, this node's own or one of its suffixes; 0 if none.
        int longest = 0;
    };

    void add(const QString &word);
    void link();
    int step(int node, char16_t unit) const;
    int child(int node, char16_t unit) const;

    std::vector<Node> nodes_;
};
