/*
 * Turns a script into plain content, display segments and a running table of segment ends, then
 * maps a read position back to a segment and an offset by binary search in that table.
 */
#include "features/phrases_page/board/board_script_segments.h"

#include "core/utils/tool.h"
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"

#include <algorithm>

BoardScriptSegments::BoardScriptSegments(QString content, QStringList segments,
                                         QList<QList<BoardStyleRun>> runs)
    : content_(std::move(content))
    , segments_(std::move(segments))
    , styledRuns_(std::move(runs)) {
    starts_.reserve(segments_.size() + 1);
    // The table starts as {0} and each step appends the end of one segment: lengths 3 and 4 give
    // 0, 3, 7.
    for (const QString &segment : segments_)
        starts_.push_back(starts_.back() + int(segment.size()));
}

BoardScriptSegments BoardScriptSegments::prepare(const QString &text) {
    if (ManuscriptRichTextCodec::hasRichTags(text)) {
        BoardRichContent rich = ManuscriptRichTextCodec::decodeToBoardChunks(text);
        return BoardScriptSegments(std::move(rich.text), std::move(rich.chunks),
                                   std::move(rich.runs));
    }
    // No runs are passed here, so hasStyledChunk() is false for each index of a plain text.
    return BoardScriptSegments(text, Tool::splitText(text), {});
}

bool BoardScriptSegments::hasStyledChunk(int index) const {
    return index >= 0 && index < styledRuns_.size() && !styledRuns_[index].isEmpty();
}

BoardScriptSegments::Place BoardScriptSegments::locate(int index) const {
    const int last = count() - 1;
    if (index >= segmentsLength())
        return {last, int(segments_[last].size())};
    // starts_[i + 1] is the end of segment i: the first end greater than the index.
    const auto end = std::upper_bound(starts_.begin() + 1, starts_.end(), std::max(index, 0));
    // With ends 3 and 7, index 3 stops at end 7, giving segment 1, offset 0; a negative index
    // counts as 0.
    const int segment = int(end - starts_.begin()) - 1;
    return {segment, std::max(index, 0) - starts_[segment]};
}
