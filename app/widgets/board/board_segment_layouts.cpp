/*
 * Keeps a height for each segment, estimated at first and replaced by the real one when layOut()
 * sets the text. New segments, another style or another width drop the layouts and return to
 * estimates. Tops and text starts are prefix sums rebuilt on the next query after a height
 * changes, so many segments can be laid out in a row at the cost of one rebuild.
 */
#include "widgets/board/board_segment_layouts.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>
#include <cmath>

void BoardSegmentLayouts::setSegments(QList<BoardListSegment> segments) {
    segments_ = std::move(segments);
    entries_.clear();
    entries_.resize(segments_.size());
    // Counted once per text, since neither width nor style changes the counts; later estimates
    // then need no pass over the characters.
    for (int i = 0; i < count(); ++i)
        for (QChar unit : segments_[i].text)
            ++(isWide(unit) ? entries_[i].wideUnits : entries_[i].narrowUnits);
    invalidateLayouts();
}

void BoardSegmentLayouts::setStyle(const BoardListTextStyle &style) {
    if (style == style_)
        return;
    style_ = style;
    invalidateLayouts();
}

void BoardSegmentLayouts::setWidth(qreal width) {
    // At least 1, because estimateHeight() divides by the width.
    width = std::max<qreal>(width, 1);
    if (qFuzzyCompare(width, width_))
        return;
    width_ = width;
    invalidateLayouts();
}

void BoardSegmentLayouts::invalidateLayouts() {
    // Once per width or style for the whole script: the metrics are read once, not per segment.
    const QFontMetricsF metrics(style_.font);
    const Estimate estimate{metrics.height(), metrics.averageCharWidth(), lineHeightPx()};
    for (Entry &entry : entries_) {
        entry.layout.reset();
        entry.height = estimateHeight(entry, estimate);
    }
    laidOutCount_ = 0;
    positionsDirty_ = true;
}

qreal BoardSegmentLayouts::lineHeightPx() const {
    const QFontMetricsF metrics(style_.font);
    if (style_.lineHeight <= 0)
        return metrics.lineSpacing();
    // pixelSize() is -1 for a font sized in points; the metrics' height stands in for it then.
    const qreal size = style_.font.pixelSize() > 0 ? style_.font.pixelSize() : metrics.height();
    return size * style_.lineHeight;
}

// Wide scripts (CJK) take about one em per unit, the rest about the average width.
bool BoardSegmentLayouts::isWide(QChar unit) {
    return unit.unicode() >= 0x2E80;
}

// With an em of 20, a narrow advance of 10 and a width of 300, 10 wide and 25 narrow units advance
// 450, which rounds up to 2 lines. Empty text still counts as one line.
qreal BoardSegmentLayouts::estimateHeight(const Entry &entry, const Estimate &estimate) const {
    const qreal advance = entry.wideUnits * estimate.em + entry.narrowUnits * estimate.narrow;
    const int lines = std::max(1, int(std::ceil(advance / width_)));
    return lines * estimate.lineHeight;
}

qreal BoardSegmentLayouts::layOut(int index) {
    Entry &entry = entries_[index];
    if (entry.layout)
        return 0;
    const BoardListSegment &segment = segments_[index];
    ++layOutCount_;
    auto layout = std::make_unique<QTextLayout>(segment.text, style_.font);
    QTextOption option(style_.alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setFormats(segment.formats);
    layout->setCacheEnabled(true);
    const qreal lineHeight = lineHeightPx();
    const bool natural = style_.lineHeight <= 0;
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width_);
        const qreal step = natural ? line.height() : lineHeight;
        // The extra leading of a taller line is shared above and below the glyphs.
        line.setPosition(QPointF(0, y + (step - line.height()) / 2));
        y += step;
    }
    layout->endLayout();
    // Real height minus the height held so far: a segment estimated at 60 that comes out at 90
    // gives 30, by which everything below it moves.
    const qreal delta = y - entry.height;
    entry.height = y;
    entry.layout = std::move(layout);
    ++laidOutCount_;
    if (delta != 0)
        positionsDirty_ = true;
    return delta;
}

// The reference holds until the segments, style or width change, which destroys the layout.
const QTextLayout &BoardSegmentLayouts::layout(int index) {
    layOut(index);
    return *entries_[index].layout;
}

// Searches from `from` to the end, then wraps round to the segments before it.
int BoardSegmentLayouts::nextUnlaidOut(int from) const {
    for (int i = std::max(from, 0); i < count(); ++i)
        if (!entries_[i].layout)
            return i;
    for (int i = 0; i < std::min(from, count()); ++i)
        if (!entries_[i].layout)
            return i;
    return -1;
}

void BoardSegmentLayouts::refreshPositions() const {
    if (!positionsDirty_ && tops_.size() == entries_.size() + 1)
        return;
    tops_.assign(entries_.size() + 1, 0);
    starts_.assign(entries_.size() + 1, 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        tops_[i + 1] = tops_[i] + entries_[i].height;
        starts_[i + 1] = starts_[i] + int(segments_[qsizetype(i)].text.size());
    }
    positionsDirty_ = false;
}

qreal BoardSegmentLayouts::top(int index) const {
    refreshPositions();
    return tops_[std::clamp<size_t>(index, 0, entries_.size())];
}

int BoardSegmentLayouts::textStart(int index) const {
    refreshPositions();
    return starts_[std::clamp<size_t>(index, 0, entries_.size())];
}

qreal BoardSegmentLayouts::totalHeight() const {
    refreshPositions();
    return tops_.back();
}

// Searches only the tops of the second to the last segment, which clamps both ends. Heights 40,
// 60, 50 give tops 0, 40, 100, 150, and the search sees 40 and 100: y = 40 gives segment 1, y = -5
// gives 0 and y = 500 gives 2.
int BoardSegmentLayouts::segmentAt(qreal y) const {
    if (entries_.empty())
        return -1;
    refreshPositions();
    const auto after = std::upper_bound(tops_.begin() + 1, tops_.end() - 1, y);
    return int(after - (tops_.begin() + 1));
}
