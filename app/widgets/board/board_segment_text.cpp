#include "widgets/board/board_segment_text.h"

#include "widgets/board/glyph_sprites.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

using FormatRanges = QList<QTextLayout::FormatRange>;

// Wider than any line, so a band the height of a line never cuts a glyph off at the sides.
constexpr qreal kWide = 1 << 20;

// Where the colour can change within a line: format edges and the end of the read part.
QList<int> pieceEdges(const QTextLine &line, const FormatRanges &formats, int read) {
    const int start = line.textStart();
    const int end = start + line.textLength();
    QList<int> edges{start, end};
    const auto add = [&](int edge) {
        if (edge > start && edge < end)
            edges << edge;
    };
    add(read);
    for (const QTextLayout::FormatRange &range : formats) {
        add(range.start);
        add(range.start + range.length);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

QColor pieceColor(int from, const FormatRanges &formats, const BoardSegmentText &text) {
    if (from < text.read)
        return text.readColor;
    QColor color = text.textColor;
    for (const QTextLayout::FormatRange &range : formats)
        if (from >= range.start && from < range.start + range.length &&
            range.format.hasProperty(QTextFormat::ForegroundBrush))
            color = range.format.foreground().color();
    return color;
}

// Backgrounds and lines through the text (underlines and the like) are the layout's own to
// draw: a line with any of them is set by Qt entire.
bool needsLayoutDrawing(const QTextLine &line, const FormatRanges &formats) {
    const int lineEnd = line.textStart() + line.textLength();
    for (const QTextLayout::FormatRange &range : formats) {
        const QTextCharFormat &format = range.format;
        if ((format.fontUnderline() || format.fontOverline() || format.fontStrikeOut() ||
             format.background().style() != Qt::NoBrush) &&
            range.start < lineEnd && range.start + range.length > line.textStart())
            return true;
    }
    return false;
}

void paintLineByLayout(QPainter &painter, const QTextLine &line, const BoardSegmentText &text) {
    QTextCharFormat readFormat;
    readFormat.setForeground(text.readColor);
    const QRectF band(-kWide, text.position.y() + line.y(), 2 * kWide, line.height());
    painter.save();
    painter.setPen(text.textColor);
    // The layout also sets the line above the one its clip asks for: the painter's clip keeps
    // that line from being set twice.
    painter.setClipRect(band, Qt::IntersectClip);
    if (text.read > 0)
        text.layout.draw(&painter, text.position, {{0, text.read, readFormat}}, band);
    else
        text.layout.draw(&painter, text.position, {}, band);
    painter.restore();
}

void paintRun(QPainter &painter, GlyphSprites *sprites, const QGlyphRun &run,
              const QPointF &position, const QColor &color) {
    if (sprites && GlyphSprites::suits(painter)) {
        sprites->draw(painter, run, position, color);
        return;
    }
    painter.setPen(color);
    painter.drawGlyphRun(position, run);
}

} // namespace

void drawBoardSegmentText(QPainter &painter, GlyphSprites *sprites, const BoardSegmentText &text) {
    const FormatRanges formats = text.layout.formats();
    painter.save();
    for (int i = 0; i < text.layout.lineCount(); ++i) {
        const QTextLine line = text.layout.lineAt(i);
        const qreal top = text.position.y() + line.y();
        if (!text.clip.isNull() &&
            (top + line.height() < text.clip.top() || top > text.clip.bottom()))
            continue;
        if (needsLayoutDrawing(line, formats)) {
            paintLineByLayout(painter, line, text);
            continue;
        }
        const QList<int> edges = pieceEdges(line, formats, text.read);
        for (qsizetype k = 0; k + 1 < edges.size(); ++k) {
            const QColor color = pieceColor(edges[k], formats, text);
            for (const QGlyphRun &run : line.glyphRuns(edges[k], edges[k + 1] - edges[k]))
                paintRun(painter, sprites, run, text.position, color);
        }
    }
    painter.restore();
}
