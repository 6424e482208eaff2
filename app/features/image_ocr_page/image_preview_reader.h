#pragma once

#include "core/async/result.h"

#include <QImage>
#include <QSize>
#include <QString>

// Reads a chosen picture for its preview: its orientation applied, its size checked before a
// pixel is decoded, decoding bounded by an allocation limit, and scaled down to fit. A picture
// too large or unreadable is refused with a message for the user, never a crash.
class ImagePreviewReader {
public:
    static constexpr int allocationLimitMb = 256;
    // What decodes within the limit at four bytes a pixel (a 64-megapixel photo still does).
    static constexpr qint64 maxPixels = qint64(allocationLimitMb) * 1024 * 1024 / 4;

    static Result<QImage> read(const QString &path, const QSize &fit);
};
