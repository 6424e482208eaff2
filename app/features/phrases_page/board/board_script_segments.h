#pragma once

#include "features/phrases_page/manuscript/board_rich_content.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// A script as the board holds it: the plain text that read positions index into, the display
// segments in reading order and, for a manuscript with tags, the styled runs of each segment.
class BoardScriptSegments {
public:
    // Where a read position falls: the segment and the units of it before the position.
    struct Place {
        int segment = 0;
        int offset = 0;
    };

    BoardScriptSegments() = default;
    // A manuscript with tags is decoded into its board form; any other text is split plainly.
    static BoardScriptSegments prepare(const QString &text);

    const QString &content() const { return content_; }
    const QStringList &segments() const { return segments_; }
    const QList<QList<BoardStyleRun>> &styledRuns() const { return styledRuns_; }
    int count() const { return int(segments_.size()); }
    bool hasStyledChunk(int index) const;
    // Units of the segments before `index`.
    int textStart(int index) const { return starts_[index]; }
    int segmentsLength() const { return starts_.back(); }

    // The first segment whose end lies beyond the index; an index at or past the end of all
    // segments is placed at the end of the last one. Needs at least one segment.
    Place locate(int index) const;

private:
    BoardScriptSegments(QString content, QStringList segments, QList<QList<BoardStyleRun>> runs);

    QString content_;
    QStringList segments_;
    QList<QList<BoardStyleRun>> styledRuns_;
    std::vector<int> starts_{0}; // count() + 1 prefix sums of the segment lengths
};
