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
    static constexpr qint64 maxPixels = 100'000'000;

    static Result<QImage> read(const QString &path, const QSize &fit);
};
