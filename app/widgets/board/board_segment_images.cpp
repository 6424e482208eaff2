#include "widgets/board/board_segment_images.h"

#include "widgets/board/board_segment_text.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

const QImage &BoardSegmentImages::image(int index, int band, const QTextLayout &layout,
                                        const BoardSegmentLook &look) {
    Entry &entry = images_[key(index, band)];
    if (entry.image.isNull() || !(entry.look == look)) {
        entry.look = look;
        const qreal top = band * bandHeight(look.devicePixelRatio);
        BoardSegmentLook rows = look;
        rows.height = std::min(bandHeight(look.devicePixelRatio), look.height - top);
        entry.image = drawRows(layout, rows, top);
    }
    return entry.image;
}

void BoardSegmentImages::keepOnly(const QSet<qint64> &keys) {
    for (auto it = images_.begin(); it != images_.end();) {
        if (!keys.contains(it.key()))
            it = images_.erase(it);
        else
            ++it;
    }
}

QImage BoardSegmentImages::drawRows(const QTextLayout &layout, const BoardSegmentLook &look,
                                   qreal top) {
    const QSize pixels(std::max(1, int(std::ceil(look.width * look.devicePixelRatio))),
                       std::max(1, int(std::ceil(look.height * look.devicePixelRatio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.devicePixelRatio);
    image.fill(look.background.isValid() ? look.background : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.translate(0, -top);
    // Set by the painter itself: an image is made once, and glyph images would mostly be
    // made for it alone (a new font size makes every glyph new).
    drawBoardSegmentText(
        painter, nullptr,
        {layout, QPointF(look.textLeft, 0), look.read, look.textColor, look.readColor,
         QRectF(0, top, look.width, look.height)});
    painter.end();
    // A mirrored board shows its glass-side text; flipping the finished image is far cheaper
    // than setting text under a mirroring transform every frame.
    return look.mirrored ? image.mirrored(true, false) : image;
}
