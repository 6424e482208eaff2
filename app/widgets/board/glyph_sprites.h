#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRawFont>

#include <vector>

class QGlyphRun;
class QPainter;
class QPointF;

// Draws glyph runs from small images of each glyph in its colour, made once with the painter's
// own text drawing. Qt sets every glyph of a run through its glyph cache one by one, about
// 1.5 µs a glyph at prompter sizes; copying a finished image is several times faster, which is
// what lets a resize drag set a full board of text at every step. Each image is made at the
// glyph's own fraction of a pixel (Qt's positions are 1/64 px), so the pixels are those the
// painter would have set.
class GlyphSprites {
public:
    // Only a painter that at most moves (no scaling, rotating or mirroring, no high-DPI device)
    // sets the same pixels from sprites; any other draws the run itself.
    static bool suits(const QPainter &painter);
    void draw(QPainter &painter, const QGlyphRun &run, const QPointF &origin, const QColor &color);
    void clear();
    int size() const { return count_; }

private:
    struct Key {
        quint32 glyph;
        quint32 fraction; // x and y, 1/64 px each
        QRgb color;
        bool operator==(const Key &other) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) {
        return qHashMulti(seed, key.glyph, key.fraction, key.color);
    }
    struct Sprite {
        QImage image;  // null for a glyph without ink
        QPoint offset; // of the image's corner from the glyph's whole-pixel position
    };
    struct FontSprites {
        QRawFont font;
        QHash<Key, Sprite> sprites;
    };

    QHash<Key, Sprite> &spritesOf(const QRawFont &font);
    static Sprite makeSprite(const QRawFont &font, const Key &key, const QColor &color);

    std::vector<FontSprites> fonts_;
    int count_ = 0;
    qint64 bytes_ = 0;
};
