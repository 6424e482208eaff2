#include "widgets/board/board_segment_images.h"

#include "widgets/board/board_segment_text.h"

#include <QPainter>

#include <cmath>

const QImage &BoardSegmentImages::image(int index, const QTextLayout &layout,
                                        const BoardSegmentLook &look) {
    Entry &entry = images_[index];
    if (entry.image.isNull() || !(entry.look == look)) {
        entry.look = look;
        entry.image = drawRows(layout, look, 0);
    }
    return entry.image;
}

void BoardSegmentImages::keepOnly(int first, int last) {
    for (auto it = images_.begin(); it != images_.end();) {
        if (it.key() < first || it.key() > last)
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
