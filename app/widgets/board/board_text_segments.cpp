/*
 * Turns the view model's segments into cleaned texts with character formats, and maps a read
 * position over the raw texts to one over the cleaned texts. build() fills the lists in step, so
 * index c means the same segment in each, while the two lists of starts hold one entry more.
 * listReadIndex() relies on that alignment and reads only what build() copied.
 */
#include "widgets/board/board_text_segments.h"

#include "core/utils/tool.h"
#include "widgets/board/board_looks.h"

#include <algorithm>

namespace {

BoardListSegment styledSegment(const QList<BoardStyleRun> &runs) {
    BoardListSegment segment;
    for (const BoardStyleRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        const QString piece = Tool::cleanString(run.text);
        // The range starts at the text's length before the piece is appended: runs "ab" and "cd"
        // give ranges 0+2 and 2+2.
        segment.formats.append({int(segment.text.size()), int(piece.size()), boardRunFormat(run)});
        segment.text += piece;
    }
    return segment;
}

// Counts the units left after cleaning without building the string; it must drop the same units as
// Tool::cleanString, or read positions drift.
int cleanLength(QStringView text) {
    return int(
        std::count_if(text.begin(), text.end(), [](QChar unit) { return !unit.isSurrogate(); }));
}

} // namespace

QTextCharFormat boardRunFormat(const BoardStyleRun &run) {
    QTextCharFormat format;
    if (run.bold)
        format.setFontWeight(700);
    if (run.italic)
        format.setFontItalic(true);
    if (run.underline)
        format.setFontUnderline(true);
    if (run.color)
        format.setForeground(*run.color);
    if (run.background) {
        format.setBackground(*run.background);
        // The board's own text colour may vanish on the highlight (yellow on yellow): a run
        // without a colour of its own is drawn in black or white, whichever reads on it.
        if (!run.color)
            format.setForeground(BoardLooks::readableOn(*run.background));
    }
    return format;
}

BoardTextSegments BoardTextSegments::build(const BoardTextViewModel &viewModel) {
    BoardTextSegments result;
    result.sources_ = viewModel.segments();
    result.sourceStarts_.append(0);
    result.cleanStarts_.append(0);
    for (int c = 0; c < result.sources_.size(); ++c) {
        const QString &source = result.sources_[c];
        result.segments_.append(viewModel.hasStyledChunk(c)
                                    ? styledSegment(viewModel.styledRuns()[c])
                                    : BoardListSegment{Tool::cleanString(source), {}});
        result.sourceStarts_.append(result.sourceStarts_.back() + int(source.size()));
        // Needs this segment already appended, since its cleaned length is read from back().
        result.cleanStarts_.append(result.cleanStarts_.back() +
                                   int(result.segments_.back().text.size()));
    }
    return result;
}

int BoardTextSegments::listReadIndex(int currentIndex) const {
    if (currentIndex <= 0 || sourceStarts_.size() < 2)
        return 0;
    // The first segment that ends after the read position holds its boundary.
    const auto end = std::upper_bound(sourceStarts_.begin() + 1, sourceStarts_.end(), currentIndex);
    // At or past the end of all sources, everything counts as read.
    if (end == sourceStarts_.end())
        return cleanStarts_.back();
    // With source lengths 5 and 2 the starts are 0, 5, 7: position 5 finds 7 and gives segment 1,
    // offset 0.
    const int c = int(end - sourceStarts_.begin()) - 1;
    const int read = currentIndex - sourceStarts_[c];
    return cleanStarts_[c] + cleanLength(QStringView(sources_[c]).left(read));
}
