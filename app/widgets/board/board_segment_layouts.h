#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

// One display segment of the board: its text and the character formats of its styled runs
// (bold, italic, underline, colours), as ranges over the text.
struct BoardListSegment {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// How every segment is set: font, line height (a multiple of the font's pixel size; 0 or less
// keeps the font's own line spacing) and alignment.
struct BoardListTextStyle {
    QFont font;
    qreal lineHeight = 0;
    Qt::Alignment alignment = Qt::AlignHCenter;

    bool operator==(const BoardListTextStyle &other) const = default;
};

// The laid-out segments of one board list, cached per segment for the current width and
// style. A segment not laid out yet counts with an estimated height; layOut() replaces the
// estimate by the real height. Positions are relative to the first segment's top.
class BoardSegmentLayouts {
public:
    void setSegments(QList<BoardListSegment> segments);
    void setStyle(const BoardListTextStyle &style);
    const BoardListTextStyle &style() const { return style_; }
    void setWidth(qreal width);

    int count() const { return int(segments_.size()); }
    const BoardListSegment &segment(int index) const { return segments_[index]; }
    // Character position of the segment's first unit within the joined texts.
    int textStart(int index) const;

    qreal height(int index) const { return entries_[index].height; }
    qreal top(int index) const;
    qreal totalHeight() const;
    // The segment covering y (clamped to the first and last); -1 without segments.
    int segmentAt(qreal y) const;

    bool isLaidOut(int index) const { return entries_[index].layout != nullptr; }
    bool allLaidOut() const { return laidOutCount_ == count(); }
    // Lays the segment out when needed; gives the change of its height.
    qreal layOut(int index);
    const QTextLayout &layout(int index);
    // The first segment that is not laid out, starting the search at `from`; -1 when none.
    int nextUnlaidOut(int from) const;
    // Segment layouts made so far (a repaint alone must make none).
    qint64 layOutCount() const { return layOutCount_; }

private:
    struct Entry {
        std::unique_ptr<QTextLayout> layout;
        qreal height = 0;
        int wideUnits = 0;
        int narrowUnits = 0;
    };
    struct Estimate {
        qreal em = 0;
        qreal narrow = 0;
        qreal lineHeight = 0;
    };

    static bool isWide(QChar unit);
    void invalidateLayouts();
    qreal estimateHeight(const Entry &entry, const Estimate &estimate) const;
    qreal lineHeightPx() const;
    void refreshPositions() const;

    QList<BoardListSegment> segments_;
    std::vector<Entry> entries_;
    BoardListTextStyle style_;
    qreal width_ = 1;
    int laidOutCount_ = 0;
    qint64 layOutCount_ = 0;
    mutable std::vector<qreal> tops_; // count() + 1 prefix sums of the heights
    mutable std::vector<int> starts_;
    mutable bool positionsDirty_ = true;
};
