/*
 * Shows a loaded picture in a fixed square, or a fallback while there is none. The constructor
 * picks the fallback and starts the load; its continuation stores the scaled picture and requests
 * a repaint, and paintEvent() then prefers the picture.
 */
#include "features/entertainment_folder/category_icon.h"

#include "core/api/image_loader.h"
#include "features/phrases_page/phrases_assets.h"

#include <QPainter>
#include <QPainterPath>

// With an address, the `failed` fallback also shows while the load is still running.
CategoryIcon::CategoryIcon(const QString &address, Look look, QWidget *parent)
    : QWidget(parent)
    , look_(look)
    , shown_(address.trimmed().isEmpty() ? look.noAddress : look.failed) {
    setFixedSize(look.size, look.size);
    // Clicks pass through to the widget beneath, such as a tappable row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (address.trimmed().isEmpty())
        return;
    ImageLoader::instance().load(address).then(this, [this](const Result<QImage> &image) {
        if (!image.ok() || image.value().isNull())
            return; // the loader logged why; the fallback stays
        // Scaled to device pixels to stay sharp: size 28 at ratio 2 turns a 100x50 image into
        // 112x56. paintEvent() divides by the ratio again, draws 56x28 from x = -14, and the clip
        // cuts the sides.
        const qreal ratio = devicePixelRatioF();
        picture_ = image.value().scaled(QSize(look_.size, look_.size) * ratio,
                                        Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        picture_.setDevicePixelRatio(ratio);
        update();
    });
}

void CategoryIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), look_.radius, look_.radius);
    if (!picture_.isNull()) {
        painter.setClipPath(rounded);
        const QSizeF shown = QSizeF(picture_.size()) / picture_.devicePixelRatio();
        painter.drawImage(
            QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
            picture_);
        return;
    }
    switch (shown_) {
    case Fallback::empty:
        break;
    case Fallback::blankSquare:
        painter.fillPath(rounded, QColor(0xEE, 0xF0, 0xF3));
        break;
    case Fallback::folder:
        painter.setClipPath(rounded);
        painter.drawPixmap(rect(), QIcon(PhrasesAssets::folderImagePath()).pixmap(size()));
        break;
    }
}
