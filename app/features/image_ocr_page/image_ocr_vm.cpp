#include "features/image_ocr_page/image_ocr_vm.h"

#include "core/api/api.h"
#include "core/platform/file_picker.h"
#include "core/utils/log_utils.h"
#include "core/utils/progress_value.h"
#include "features/image_ocr_page/image_preview_reader.h"
#include "widgets/file_drop_zone_kind.h"

#include <QPointer>

namespace {
QString nothingRecognised() {
    return QStringLiteral("未识别到内容");
}

// The record reader names the record first in every fault it reports.
bool isUnreadableReply(const QString &error) {
    return error.startsWith(QStringLiteral("ModelXfOcr"));
}
} // namespace

ImageOcrVm::ImageOcrVm(QObject *parent)
    : QObject(parent)
    , progress_(new ProgressValue(0, this)) {}

ImageOcrVm::~ImageOcrVm() {
    if (upload_)
        upload_->cancel();
    Loading::hide(busy_);
}

Future<Unit> ImageOcrVm::pickImage() {
    Future<Unit> done;
    FilePicker::instance()
        .openFile(FileDropZoneKind::image().pickerGroup)
        .then(this, [this, done](const Result<std::optional<QString>> &chosen) {
            if (!chosen.ok())
                LogUtils::e(QStringLiteral("选择文件失败 ") + chosen.error());
            else if (chosen.value() && !FileDropZoneKind::image().accepts(*chosen.value()))
                Q_EMIT refused(FileDropZoneKind::image().refusal);
            else if (chosen.value())
                _applyFile(*chosen.value());
            done.complete(Unit{});
        });
    return done;
}

void ImageOcrVm::handleDropped(const QString &path) {
    _applyFile(path);
}

void ImageOcrVm::_applyFile(const QString &path) {
    const Result<QImage> preview = ImagePreviewReader::read(path, previewFit);
    if (!preview.ok()) {
        Q_EMIT refused(preview.error());
        return;
    }
    path_ = path;
    preview_ = preview.value();
    text_.clear();
    Q_EMIT changed();
}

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
            if (unit.content.isNull())
                return fail(QStringLiteral("识别结果缺少文字"));
            text += unit.content;
        }
        text += u'\n';
    }
    return text;
}

Future<QString> ImageOcrVm::ocr() {
    if (!path_ || loading_)
        return Future<QString>::ready(QString());
    _setLoading(true);
    progress_->setValue(0);
    busy_ = Loading::show(QStringLiteral("图片识别中...请勿离开"), progress_);
    upload_ = HttpCancelToken();
    const auto onProgress = [progress = QPointer<ProgressValue>(progress_)](qint64 sent,
                                                                            qint64 total) {
        const std::optional<int> percent = ProgressValue::percentOf(sent, total);
        if (progress && percent)
            progress->setValue(*percent);
    };
    Future<QString> done;
    Api::apiOcr(*path_, onProgress, upload_)
        .then(this, [this, done](const Result<ModelXfOcr> &reply) {
            upload_.reset();
            Result<QString> recognised =
                reply.ok() ? textOf(reply.value()) : Result<QString>::failure(reply.error());
            if (recognised.ok()) {
                text_ = recognised.value();
            } else {
                LogUtils::e(QStringLiteral("图片识别失败 ") + recognised.error());
                // A reply that came but holds no usable page (none, or one the record reader
                // refused) has nothing to tell the user beyond that; a failed upload or the
                // service's own refusal shows its error.
                if (reply.ok() || isUnreadableReply(reply.error()))
                    recognised = Result<QString>::failure(nothingRecognised());
            }
            Loading::hide(busy_);
            _setLoading(false);
            done.complete(recognised.ok() ? Result<QString>(text_) : recognised);
        });
    return done;
}

void ImageOcrVm::_setLoading(bool loading) {
    loading_ = loading;
    Q_EMIT changed();
}
