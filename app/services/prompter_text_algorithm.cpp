/*
 * Follows a reader through a script by matching newly recognised text against what lies just
 * ahead. matchGroups drives it: it isolates the new part of a text, cuts a window at position_
 * plus lookAhead_, and tries an exact hit, then a fuzzy one, then the region beyond the window.
 * Cuts are compared as Chinese characters only, so rawOffset turns a hit back into script code
 * units through cjkPositions_. A hit beyond the window sets only lookAhead_; a later text has to
 * match there before position_ follows. Fuzzy comparison rests on score, which uses edit-distance
 * blocks to choose the slices it rates.
 */
#include "services/prompter_text_algorithm.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLookAheadSize = 30;
// Inclusive, and counted in Chinese characters of the window, not code units; an exact copy
// further on is left to the fuzzy loop.
constexpr int kExactHitMaxIndex = 6;
// A score must exceed it: "天气" against "天空" shares one of two characters, 2 * 1 / 4 gives 50, and
// that is no hit.
constexpr int kFuzzyThreshold = 50;
constexpr int kLookAheadThreshold = 65;

enum class EditType { insert, remove, replace };

// Indexes into u and t. An insert puts t[destination] before u[source]; a remove drops u[source],
// with destination the place reached in t.
struct EditOp {
    EditType type;
    int source;
    int destination;
};

struct Block {
    int source;
    int destination;
    int length;
};

// Edit operations turning u into t, walked back through the unit-cost edit-distance matrix
// with a preference for keeping a direction once taken.
std::vector<EditOp> editOps(const QString &u, const QString &t) {
    const int m = int(u.size());
    const int n = int(t.size());
    int prefix = 0;
    // Equal ends are peeled off so that the matrix covers only the differing middle; the prefix is
    // added back to the ops at the end.
    while (prefix < m && prefix < n && u[prefix] == t[prefix])
        ++prefix;
    int suffix = 0;
    // Bounded by what the prefix left, so the two ends cannot overlap: "aa" against "a" has prefix
    // 1 and suffix 0.
    while (suffix < m - prefix && suffix < n - prefix && u[m - 1 - suffix] == t[n - 1 - suffix])
        ++suffix;
    const int rows = m - prefix - suffix;
    const int cols = n - prefix - suffix;
    const QChar *a = u.constData() + prefix;
    const QChar *b = t.constData() + prefix;

    std::vector<int> d(size_t(rows + 1) * size_t(cols + 1));
    auto at = [&](int i, int j) -> int & { return d[size_t(i) * size_t(cols + 1) + size_t(j)]; };
    for (int i = 0; i <= rows; ++i)
        at(i, 0) = i;
    for (int j = 0; j <= cols; ++j)
        at(0, j) = j;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1,
                                 at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});

    enum class Direction { none, insert, remove } direction = Direction::none;
    std::vector<EditOp> ops;
    int i = rows;
    int j = cols;
    while (i > 0 || j > 0) {
        const int here = at(i, j);
        if (i > 0 && j > 0 && here == at(i - 1, j - 1) && a[i - 1] == b[j - 1]) {
            --i, --j;
            direction = Direction::none;
        } else if (direction == Direction::insert && j > 0 && here == at(i, j - 1) + 1) {
            ops.push_back({EditType::insert, i, --j});
        } else if (direction == Direction::remove && i > 0 && here == at(i - 1, j) + 1) {
            ops.push_back({EditType::remove, --i, j});
        } else if (i > 0 && j > 0 && here == at(i - 1, j - 1) + 1) {
            ops.push_back({EditType::replace, --i, --j});
            direction = Direction::none;
        } else if (j > 0 && here == at(i, j - 1) + 1) {
            ops.push_back({EditType::insert, i, --j});
            direction = Direction::insert;
        } else {
            // The only way left in a consistent matrix is a deletion.
            ops.push_back({EditType::remove, --i, j});
            direction = Direction::remove;
        }
    }
    std::reverse(ops.begin(), ops.end());
    for (auto &op : ops) {
        op.source += prefix;
        op.destination += prefix;
    }
    return ops;
}

// Turns the gaps between edit ops into runs equal in both texts. For u "天气" and t "今天天气" the ops
// are two inserts, and the blocks are {0, 2, 2} and {2, 4, 0}.
std::vector<Block> matchingBlocks(const QString &u, const QString &t) {
    const int m = int(u.size());
    const int n = int(t.size());
    const auto ops = editOps(u, t);
    std::vector<Block> blocks;
    int s = 0;
    int d = 0;
    for (size_t k = 0; k < ops.size();) {
        if (s < ops[k].source || d < ops[k].destination) {
            blocks.push_back({s, d, ops[k].source - s});
            s = ops[k].source;
            d = ops[k].destination;
        }
        const EditType type = ops[k].type;
        do {
            if (type != EditType::insert)
                ++s;
            if (type != EditType::remove)
                ++d;
            ++k;
        } while (k < ops.size() && ops[k].type == type && ops[k].source == s &&
                 ops[k].destination == d);
    }
    if (s < m || d < n)
        blocks.push_back({s, d, m - s});
    // This empty block makes score also try the tail of the longer text, and gives it one slice to
    // rate when nothing matches.
    blocks.push_back({m, n, 0});
    return blocks;
}

int longestCommonSubsequence(const QString &a, const QString &b) {
    std::vector<int> row(size_t(b.size()) + 1, 0);
    for (QChar ca : a) {
        // One row serves the whole table: diagonal keeps the previous row's value at j - 1, which
        // this pass has already overwritten.
        int diagonal = 0;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = ca == b[j - 1] ? diagonal + 1 : std::max(above, row[size_t(j - 1)]);
            diagonal = above;
        }
    }
    return row.back();
}

} // namespace

PrompterTextAlgorithm::PrompterTextAlgorithm(QString script, int window)
    : script_(std::move(script))
    , window_(window) {
    // Filled in ascending order, which the binary search in cjkRankAtOrAfter needs.
    for (qsizetype i = 0; i < script_.size(); ++i)
        if (isCjk(script_[i]))
            cjkPositions_.push_back(int(i));
}

void PrompterTextAlgorithm::setPosition(int position) {
    position_ = std::clamp(position, 0, int(script_.size()));
}

bool PrompterTextAlgorithm::isCjk(QChar c) {
    // A surrogate half lies in neither range, so characters beyond U+FFFF count as other text.
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F);
}

QString PrompterTextAlgorithm::filter(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (isCjk(c))
            out.append(c);
    return out;
}

int PrompterTextAlgorithm::_backTextString(const QString &text, int n) {
    if (n <= 0)
        return 0;
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isCjk(text[i]) && ++seen == n)
            return int(i) + 1;
    return int(text.size());
}

// For each block the longer text is sliced where the shorter one would begin if that block lined
// up, and the best ratio wins. "天气好" against "天气坏" has a common subsequence of 2, so 2 * 2 / 6
// gives 67. An empty text scores 0.
int PrompterTextAlgorithm::score(const QString &a, const QString &b) {
    const bool aLonger = a.size() >= b.size();
    const QString &longer = aLonger ? a : b;
    const QString &shorter = aLonger ? b : a;
    const int m = int(shorter.size());
    const int n = int(longer.size());
    double best = -1;
    for (const Block &block : matchingBlocks(shorter, longer)) {
        const int start = std::max(block.destination - block.source, 0);
        const QString sub = longer.mid(start, std::min(start + m, n) - start);
        const int total = m + int(sub.size());
        if (total == 0)
            continue;
        const double r = 2.0 * longestCommonSubsequence(shorter, sub) / total;
        if (r > 0.995)
            return 100;
        best = std::max(best, r);
    }
    return best < 0 ? 0 : int(std::round(100 * best));
}

int PrompterTextAlgorithm::cjkRankAtOrAfter(int index) const {
    return int(std::lower_bound(cjkPositions_.begin(), cjkPositions_.end(), index) -
               cjkPositions_.begin());
}

QString PrompterTextAlgorithm::cjkBetween(int begin, int end) const {
    QString out;
    for (int k = cjkRankAtOrAfter(begin); k < int(cjkPositions_.size()) && cjkPositions_[k] < end;
         ++k)
        out.append(script_[cjkPositions_[k]]);
    return out;
}

// The window of `window_` Chinese characters from start. It nominally ends one code unit short
// of the script's end, then grows one code unit at a time (now up to the very end) until it
// holds enough Chinese characters or reaches the end; the growth is computed from the index.
PrompterTextAlgorithm::Cut PrompterTextAlgorithm::cutWindow(int start) const {
    const int len = int(script_.size());
    Cut cut{start, std::min(start + window_, len - 1), 0, {}};
    if (cut.end <= start)
        return cut;
    cut.cjk = cjkBetween(start, cut.end);
    if (cut.cjk.size() >= window_)
        return cut;
    // Rank of the window_-th Chinese character from start. With window_ 10, start 0 and Chinese
    // characters at 3 to 12 of a longer script, the nominal end 10 holds seven; the tenth is at
    // 12, so needEnd is 13, extra 3 and the new end 13.
    const int rank = cjkRankAtOrAfter(start) + window_ - 1;
    const int needEnd = rank < int(cjkPositions_.size()) ? cjkPositions_[rank] + 1 : len;
    // The floor of 1 matters when the nominal end was clipped to len - 1: the difference can then
    // be 0 or negative.
    cut.extra = std::max(1, needEnd - start - window_);
    cut.end = std::min(start + window_ + cut.extra, len);
    cut.cjk = cjkBetween(start, cut.end);
    return cut;
}

// The look-ahead region of 30 Chinese characters from start, grown the same way but from a
// nominal end at the script's end.
PrompterTextAlgorithm::Cut PrompterTextAlgorithm::cutLookAhead(int start) const {
    const int len = int(script_.size());
    Cut cut{start, std::min(start + kLookAheadSize, len), 0, {}};
    if (cut.end <= start)
        return cut;
    cut.cjk = cjkBetween(start, cut.end);
    if (cut.cjk.size() >= kLookAheadSize || cut.end >= len)
        return cut;
    const int rank = cjkRankAtOrAfter(start) + kLookAheadSize - 1;
    const int needEnd = rank < int(cjkPositions_.size()) ? cjkPositions_[rank] + 1 : len;
    cut.extra = std::max(1, needEnd - start - kLookAheadSize);
    cut.end = std::min(start + kLookAheadSize + cut.extra, len);
    cut.cjk = cjkBetween(start, cut.end);
    return cut;
}

// Code units from the cut's start to just after its n-th Chinese character, or the cut's whole
// length when it holds fewer. In "今天A天气", n = 4 gives 5.
int PrompterTextAlgorithm::rawOffset(const Cut &cut, int n) const {
    if (n <= 0)
        return 0;
    const int rank = cjkRankAtOrAfter(cut.start) + n - 1;
    if (rank < int(cjkPositions_.size()) && cjkPositions_[rank] < cut.end)
        return cjkPositions_[rank] + 1 - cut.start;
    return cut.end - cut.start;
}

// Needs two slices, at j and j + 2, to score above the threshold, so one chance resemblance is not
// enough. end counts Chinese characters up to the end of the first slice and is written only on
// success.
bool PrompterTextAlgorithm::lookAheadHit(const QString &region, const QString &delta,
                                         int &end) const {
    const int length = int(delta.size());
    const int last = int(region.size()) - length;
    for (int j = 0; j <= last; ++j) {
        if (score(region.mid(j, length), delta) <= kLookAheadThreshold)
            continue;
        if (j + 2 > last)
            return false;
        if (score(region.mid(j + 2, length), delta) > kLookAheadThreshold) {
            end = j + length;
            return true;
        }
    }
    return false;
}

int PrompterTextAlgorithm::matchGroups(const QString &text) {
    const qsizetype previousAt = text.indexOf(previous_);
    // Growth by one character is skipped without storing the text, so that character is not lost:
    // after "今天", "今天天" is ignored and "今天天气" then yields "天气". An empty previous_ is found at
    // index 0, so a first text of one character is skipped too.
    if (previousAt >= 0 && text.size() == previous_.size() + 1)
        return position_;
    // When the previous text does not occur in this one, the whole text counts as new.
    QString delta = text;
    if (previousAt >= 0)
        delta.remove(previousAt, previous_.size());
    previous_ = text;
    if (delta.isEmpty())
        return position_;

    const int len = int(script_.size());
    if (position_ >= len) {
        lookAhead_ = 0;
        return position_;
    }
    // Without a positive window or a single Chinese character in the script nothing can be
    // located; the position stays rather than running to the end.
    if (window_ <= 0 || cjkPositions_.empty()) {
        lookAhead_ = 0;
        return position_;
    }
    const Cut cut = cutWindow(position_ + lookAhead_);
    if (cut.end <= cut.start) {
        lookAhead_ = 0;
        return position_;
    }
    // Once the window reaches the script's end, new text finishes the script without being
    // compared. In an all-Chinese script of 100 with window_ 10, position 89 still searches and 90
    // jumps to 100.
    if (position_ + lookAhead_ + window_ + cut.extra >= len) {
        position_ = len;
        lookAhead_ = 0;
        return position_;
    }

    const int length = int(delta.size());
    const qsizetype exact = cut.cjk.indexOf(delta);
    if (exact >= 0 && exact <= kExactHitMaxIndex) {
        // Offsets count from cut.start, which already includes lookAhead_, so it has to be added
        // before it is cleared.
        position_ += lookAhead_ + rawOffset(cut, int(exact) + length);
        lookAhead_ = 0;
        return position_;
    }

    // The first slice above the threshold wins, not the best one. A delta longer than the window's
    // characters skips the loop.
    for (int j = 0; j <= int(cut.cjk.size()) - length; ++j) {
        if (score(cut.cjk.mid(j, length), delta) > kFuzzyThreshold) {
            int end = rawOffset(cut, j + length);
            // From position 0 a fuzzy hit lands one code unit short, so an end of 4 moves to 3; an
            // exact hit does not do this.
            if (position_ == 0)
                end = std::max(end - 1, 0);
            position_ += lookAhead_ + end;
            lookAhead_ = 0;
            return position_;
        }
    }

    // Not searched while an offset is pending: a miss there only clears lookAhead_, and the next
    // text starts again from position_.
    if (lookAhead_ == 0) {
        const Cut region = cutLookAhead(position_ + window_ + cut.extra);
        int end = 0;
        if (lookAheadHit(region.cjk, delta, end)) {
            int offset = rawOffset(region, end);
            if (position_ == 0)
                offset = std::max(offset - 1, 0);
            // position_ stays; the offset tells the next call where to cut its window.
            lookAhead_ = window_ + cut.extra + offset;
            return position_;
        }
    }
    lookAhead_ = 0;
    return position_;
}
