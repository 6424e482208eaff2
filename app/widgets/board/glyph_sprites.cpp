/*
 * Splits each glyph's position into a whole pixel and a 1/64 px fraction, then copies a cached
 * image to the whole pixel. draw() looks up glyph, fraction and colour in the table of the run's
 * font; on a miss makeSprite() renders the glyph and crops it. The tables of all fonts share one
 * byte budget, checked once per run. Callers should ask suits() first, because draw() keeps
 * nothing of the painter's transform but its translation.
 */
#include "widgets/board/glyph_sprites.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// A full board of text needs a few MB (a 36 px glyph is about 9 KB, at most a few hundred
// glyphs of 120 px fit on a screen).
constexpr qint64 kMaxBytes = 32 << 20;
// Room around a glyph's outline for antialiasing and hinting.
constexpr int kPadding = 3;
constexpr int kFixedShift = 6; // Qt positions glyphs on 1/64 px

// The edges start inverted, so the first inked pixel sets all of them, and right still at -1 means
// no ink. Rows are visited downwards, so the latest inked row is the bottom.
QRect inkBounds(const QImage &image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(pixels[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

qint64 toFixed(qreal value) {
    return qint64(std::llround(value * (1 << kFixedShift)));
}
} // namespace

bool GlyphSprites::suits(const QPainter &painter) {
    return painter.worldTransform().type() <= QTransform::TxTranslate &&
           painter.device()->devicePixelRatio() == 1;
}

void GlyphSprites::draw(QPainter &painter, const QGlyphRun &run, const QPointF &origin,
                        const QColor &color) {
    const QTransform transform = painter.worldTransform();
    const QRawFont font = run.rawFont();
    QHash<Key, Sprite> &sprites = spritesOf(font);
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const QPointF shift = origin + QPointF(transform.dx(), transform.dy());
    painter.save();
    // The translation is already part of shift; left on the painter it would be applied twice.
    painter.resetTransform();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const qint64 x = toFixed(positions[i].x() + shift.x());
        const qint64 y = toFixed(positions[i].y() + shift.y());
        constexpr qint64 kMask = (1 << kFixedShift) - 1;
        // For x = 10.25 toFixed gives 656: whole pixel 10, fraction 16. A negative x of -0.25
        // gives -16: pixel -1, fraction 48, so the fraction stays within 0 to 63.
        const Key key{glyphs[i], quint32((x & kMask) << kFixedShift | (y & kMask)), color.rgba()};
        auto found = sprites.constFind(key);
        if (found == sprites.constEnd()) {
            // A glyph without ink is stored too, with a null image of 0 bytes, so it is not
            // rendered again.
            found = sprites.insert(key, makeSprite(font, key, color));
            ++count_;
            bytes_ += found->image.sizeInBytes();
        }
        if (!found->image.isNull())
            painter.drawImage(QPoint(int(x >> kFixedShift), int(y >> kFixedShift)) + found->offset,
                              found->image);
    }
    painter.restore();
}

void GlyphSprites::clear() {
    fonts_.clear();
    count_ = 0;
    bytes_ = 0;
}

QHash<GlyphSprites::Key, GlyphSprites::Sprite> &GlyphSprites::spritesOf(const QRawFont &font) {
    // Emptying happens only before a table is handed out; during a run it would destroy the table
    // draw() is using. One run may therefore pass the limit.
    if (bytes_ > kMaxBytes)
        clear();
    for (FontSprites &entry : fonts_)
        if (entry.font == font)
            return entry.sprites;
    fonts_.push_back({font, {}});
    return fonts_.back().sprites;
}

GlyphSprites::Sprite GlyphSprites::makeSprite(const QRawFont &font, const Key &key,
                                              const QColor &color) {
    const QRectF outline = font.boundingRect(key.glyph);
    if (outline.isEmpty())
        return {};
    const QPoint corner(int(std::floor(outline.left())) - kPadding,
                        int(std::floor(outline.top())) - kPadding);
    // The extra pixel leaves room for the fractional shift. An outline from 0.4 to 9.2 gives
    // corner -3 and width 17.
    const QSize size(int(std::ceil(outline.right())) + kPadding + 1 - corner.x(),
                     int(std::ceil(outline.bottom())) + kPadding + 1 - corner.y());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QGlyphRun glyph;
    glyph.setRawFont(font);
    glyph.setGlyphIndexes({key.glyph});
    const qreal unit = 1 << kFixedShift;
    const qreal fractionX = (key.fraction >> kFixedShift) / unit;
    const qreal fractionY = (key.fraction & ((1 << kFixedShift) - 1)) / unit;
    // Moves the glyph's origin into the image: corner -3 and fraction 0.25 put it at 3.25.
    glyph.setPositions({QPointF(fractionX - corner.x(), fractionY - corner.y())});
    QPainter painter(&image);
    painter.setPen(color);
    painter.drawGlyphRun(QPointF(0, 0), glyph);
    painter.end();
    // Copying a sprite costs by its pixels, so it keeps only the part with ink.
    const QRect ink = inkBounds(image);
    if (ink.isEmpty())
        return {};
    return {image.copy(ink), corner + ink.topLeft()};
}
