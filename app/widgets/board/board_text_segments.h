#pragma once

#include "widgets/board/board_segment_layouts.h"
#include "widgets/board/board_text_view_model.h"

// The engine's segments in the form the list draws: each text cleaned of units outside the
// basic plane, styled runs as character formats, and the positions needed to turn the
// engine's read position (over the uncleaned texts) into the list's.
class BoardTextSegments {
public:
    static BoardTextSegments build(const BoardTextViewModel &viewModel);

    const QList<BoardListSegment> &segments() const { return segments_; }
    // The list's read index for a read position of the engine.
    int listReadIndex(int currentIndex) const;

private:
    QStringList sources_;
    QList<BoardListSegment> segments_;
    QList<int> sourceStarts_; // n + 1 running sums of the source lengths
    QList<int> cleanStarts_;  // n + 1 running sums of the cleaned lengths
};

// One styled run as a character format: bold as weight 700, italic, underline, colours.
QTextCharFormat boardRunFormat(const BoardStyleRun &run);
