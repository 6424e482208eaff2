/*
 * Redraws the stored image when the key or a null image calls for it, then copies it onto the
 * widget.
 */
#include "widgets/board/stored_paint.h"

#include <QPainter>
#include <QWidget>

void StoredPaint::paint(QWidget *widget, const QString &stateKey,
                        const std::function<void(QPainter &)> &draw) {
    const qreal ratio = widget->devicePixelRatioF();
    const QString key = QStringLiteral("%1|%2|%3x%4")
                            .arg(stateKey)
                            .arg(ratio)
                            .arg(widget->width())
                            .arg(widget->height());
    if (key != key_ || image_.isNull()) {
        // The image is in device pixels (200x40 at ratio 1.5 becomes 300x60), while the ratio set
        // on it lets draw work in widget coordinates.
        image_ = QImage(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        image_.fill(Qt::transparent);
        QPainter painter(&image_);
        draw(painter);
        key_ = key;
    }
    QPainter painter(widget);
    painter.drawImage(QPointF(0, 0), image_);
}
