/*
 * Checks a picture's header first and decodes it afterwards, scaled down while reading when it
 * exceeds the requested box.
 */
#include "features/image_ocr_page/image_preview_reader.h"

#include "core/utils/log_utils.h"

#include <QImageReader>

Result<QImage> ImagePreviewReader::read(const QString &path, const QSize &fit) {
    // This limit is global to QImageReader, so it also applies to readers elsewhere in the
    // process.
    QImageReader::setAllocationLimit(allocationLimitMb);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) {
        LogUtils::e(QStringLiteral("图片读取失败 ") + path + u' ' + reader.errorString());
        return fail(QStringLiteral("图片已损坏或格式不受支持"));
    }
    // Widened to 64 bits because 50000 x 50000 would overflow an int. 8192 x 8192 is exactly
    // maxPixels and still passes.
    if (qint64(size.width()) * size.height() > maxPixels) {
        LogUtils::e(QStringLiteral("图片过大 %1x%2").arg(size.width()).arg(size.height()));
        return fail(QStringLiteral("图片尺寸过大"));
    }
    // Shrinks but never enlarges: 4000 x 3000 in a 1960 x 840 box becomes 1120 x 840.
    if (size.width() > fit.width() || size.height() > fit.height())
        reader.setScaledSize(size.scaled(fit, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) {
        LogUtils::e(QStringLiteral("图片读取失败 ") + path + u' ' + reader.errorString());
        return fail(QStringLiteral("图片已损坏或格式不受支持"));
    }
    return image;
}
