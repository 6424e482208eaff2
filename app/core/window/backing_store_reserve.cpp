#include "core/window/backing_store_reserve.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

qint64 area(const QSize &size) {
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

} // namespace

void BackingStoreReserve::resized(QWidget *window, const QSize &oldSize, const QSize &size) {
    // Other platforms make a new buffer at every size: a reserve would only add one.
    static const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    QBackingStore *store = window && xcb ? window->backingStore() : nullptr;
    if (!store || size.isEmpty())
        return;
    const qint64 needed = area(size);
    if (needed <= held_ && held_ / 2 < needed)
        return; // the segment held fits
    if (needed > area(oldSize)) {
        QSize reserve = (QSizeF(size) * kGrowth).toSize();
        if (const QScreen *screen = window->screen())
            reserve = reserve.boundedTo(screen->size()).expandedTo(size);
        if (area(reserve) > needed) {
            store->resize(reserve);
            held_ = area(reserve);
            return;
        }
    }
    held_ = needed; // the platform makes a segment of the window's size
}
