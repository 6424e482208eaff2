/*
 * Holds the chosen picture and runs its recognition. Picked and dropped files both go through
 * _applyFile(), which accepts a picture once its preview can be read; ocr() then uploads that
 * path, and textOf() flattens the reply into plain text. The loading flag and the upload box are
 * set and cleared together around the request.
 */
#include "features/image_ocr_page/image_ocr_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "features/image_ocr_page/image_preview_reader.h"
#include "widgets/file_drop_zone_kind.h"

namespace {
QString nothingRecognised() {
    return QStringLiteral("未识别到内容");
}

// The record reader names the record first in every fault it reports.
bool isUnreadableReply(const QString &error) {
    // Rests on the wording of the reader's messages: if the record is renamed there, this prefix
    // must change too, or its raw fault text would reach the user.
    return error.startsWith(QStringLiteral("ModelXfOcr"));
}
} // namespace

ImageOcrVm::ImageOcrVm(QObject *parent)
    : QObject(parent)
    , upload_(this) {}

Future<Unit> ImageOcrVm::pickImage() {
    const FileDropZoneKind &image = FileDropZoneKind::image();
    return image.pick(
        this, QStringLiteral("选择文件失败 "), [this, &image] { Q_EMIT refused(image.refusal); },
        [this](const QString &path) { _applyFile(path); });
}

void ImageOcrVm::handleDropped(const QString &path) {
    _applyFile(path);
}

void ImageOcrVm::_applyFile(const QString &path) {
    // The preview is read before any state changes, so a refused file leaves the earlier picture
    // and its text in place.
    const Result<QImage> preview = ImagePreviewReader::read(path, previewFit);
    if (!preview.ok()) {
        Q_EMIT refused(preview.error());
        return;
    }
    path_ = path;
    preview_ = preview.value();
    // The old text belongs to the previous picture.
    text_.clear();
    Q_EMIT changed();
}

// Joins units without a separator and ends each line with a break: lines of units "a", "b" and "c"
// give "ab\nc\n". Pages after the first are not read.
Result<QString> ImageOcrVm::textOf(const ModelXfOcr &reply) {
    if (!reply.pages)
        return QString();
    if (reply.pages->isEmpty())
        return fail(QStringLiteral("识别结果没有页面"));
    const std::optional<QList<Lines>> &lines = reply.pages->first().lines;
    if (!lines)
        return QString();
    QString text;
    for (const Lines &line : *lines) {
        for (const WordUnits &unit : line.wordUnits.value_or(QList<WordUnits>())) {
            // A null string marks missing content and fails the whole reply; an empty but non-null
            // one is accepted and adds nothing.
            if (unit.content.isNull())
                return fail(QStringLiteral("识别结果缺少文字"));
            text += unit.content;
        }
        text += u'\n';
    }
    return text;
}

Future<QString> ImageOcrVm::ocr() {
    // A second call during a recognition gets "" at once and starts no second upload.
    if (!path_ || loading_)
        return Future<QString>::ready(QString());
    _setLoading(true);
    const HttpCancelToken cancel = upload_.begin(QStringLiteral("图片识别中...请勿离开"));
    // The copy captured below and the one returned share one outcome, so completing the first
    // reaches the caller.
    Future<QString> done;
    Api::apiOcr(*path_, upload_.onSent(), cancel)
        .then(this, [this, done](const Result<ModelXfOcr> &reply) {
            Result<QString> recognised =
                reply.ok() ? textOf(reply.value()) : Result<QString>::failure(reply.error());
            if (recognised.ok()) {
                text_ = recognised.value();
            } else {
                // The detailed error is logged before it may be replaced by the general message.
                LogUtils::e(QStringLiteral("图片识别失败 ") + recognised.error());
                // A reply that came but holds no usable page (none, or one the record reader
                // refused) has nothing to tell the user beyond that; a failed upload or the
                // service's own refusal shows its error.
                if (reply.ok() || isUnreadableReply(reply.error()))
                    recognised = Result<QString>::failure(nothingRecognised());
            }
            // The box is closed and loading cleared before the future completes, so the caller's
            // continuation already finds the tool idle and can open its own dialog.
            upload_.end();
            _setLoading(false);
            done.complete(recognised.ok() ? Result<QString>(text_) : recognised);
        });
    return done;
}

void ImageOcrVm::_setLoading(bool loading) {
    loading_ = loading;
    Q_EMIT changed();
}
