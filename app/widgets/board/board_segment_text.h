#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class GlyphSprites;
class QPainter;
class QTextLayout;

struct BoardSegmentText {
    const QTextLayout &layout;
    QPointF position;
    int read = 0; // units at the start drawn in readColor
    QColor textColor;
    QColor readColor;
    QRectF clip; // lines wholly outside are skipped; null: every line
};

// Sets a segment's text with its runs' colours and backgrounds, the read part in its own colour:
// glyph by glyph from the sprites where the painter suits them, else by the painter.
void drawBoardSegmentText(QPainter &painter, GlyphSprites *sprites, const BoardSegmentText &text);
