#include "features/sensitive_page/sensitive_hit_matcher.h"

#include <algorithm>
#include <deque>

namespace {

// A word that begins with the second half of a surrogate pair or ends with the first half
// could only ever be found inside a character of the text, and marking it would cut that
// character in two.
bool cutsACharacter(const QString &word) {
    return word.front().isLowSurrogate() || word.back().isHighSurrogate();
}

} // namespace

SensitiveHitMatcher::SensitiveHitMatcher(const QStringList &words) {
    nodes_.emplace_back();
    for (const QString &word : words)
        if (!word.trimmed().isEmpty() && !cutsACharacter(word))
            add(word);
    link();
}

void SensitiveHitMatcher::add(const QString &word) {
    int node = 0;
    for (const QChar unit : word) {
        const char16_t u = unit.unicode();
        auto &next = nodes_[node].next;
        const auto at =
            std::lower_bound(next.begin(), next.end(), u,
                             [](const auto &edge, char16_t c) { return edge.first < c; });
        if (at != next.end() && at->first == u) {
            node = at->second;
            continue;
        }
        const int created = int(nodes_.size());
        next.insert(at, {u, created});
        nodes_.emplace_back();
        node = created;
    }
    nodes_[node].longest = int(word.size());
}

// Breadth first, so every node's fallback (the node of its longest proper suffix) is known
// before its children need it.
void SensitiveHitMatcher::link() {
    std::deque<int> queue;
    for (const auto &[unit, node] : nodes_[0].next)
        queue.push_back(node);
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const auto &[unit, target] : nodes_[node].next) {
            nodes_[target].fallback = step(nodes_[node].fallback, unit);
            if (nodes_[target].longest == 0)
                nodes_[target].longest = nodes_[nodes_[target].fallback].longest;
            queue.push_back(target);
        }
    }
}

int SensitiveHitMatcher::child(int node, char16_t unit) const {
    const auto &next = nodes_[node].next;
    const auto at = std::lower_bound(next.begin(), next.end(), unit,
                                     [](const auto &edge, char16_t c) { return edge.first < c; });
    return at != next.end() && at->first == unit ? at->second : -1;
}

int SensitiveHitMatcher::step(int node, char16_t unit) const {
    for (;;) {
        const int target = child(node, unit);
        if (target >= 0)
            return target;
        if (node == 0)
            return 0;
        node = nodes_[node].fallback;
    }
}

QList<SensitiveHitMatcher::Range> SensitiveHitMatcher::marks(const QString &text) const {
    QList<Range> ranges;
    if (isEmpty())
        return ranges;
    int node = 0;
    for (int end = 1; end <= int(text.size()); ++end) {
        node = step(node, text[end - 1].unicode());
        const int longest = nodes_[node].longest;
        if (longest == 0)
            continue;
        // Shorter words ending here lie inside the longest one. A long word can reach back over
        // marks already made: it swallows them.
        const int start = end - longest;
        while (!ranges.isEmpty() && ranges.last().start >= start)
            ranges.removeLast();
        if (!ranges.isEmpty() && start <= ranges.last().start + ranges.last().length)
            ranges.last().length = end - ranges.last().start;
        else
            ranges.append({start, longest});
    }
    return ranges;
}
