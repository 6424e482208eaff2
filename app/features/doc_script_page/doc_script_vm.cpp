#include "features/doc_script_page/doc_script_vm.h"

#include "core/api/api.h"
#include "core/platform/file_picker.h"
#include "core/utils/log_utils.h"
#include "core/utils/progress_value.h"
#include "widgets/file_drop_zone_kind.h"

#include <QPointer>

DocScriptVm::DocScriptVm(QObject *parent)
    : QObject(parent)
    , progress_(new ProgressValue(0, this)) {}

DocScriptVm::~DocScriptVm() {
    if (upload_)
        upload_->cancel();
    Loading::hide(busy_);
}

Future<Unit> DocScriptVm::pickDocument() {
    Future<Unit> done;
    FilePicker::instance()
        .openFile(FileDropZoneKind::document().pickerGroup)
        .then(this, [this, done](const Result<std::optional<QString>> &chosen) {
            if (!chosen.ok())
                LogUtils::e(QStringLiteral("选择文档失败 ") + chosen.error());
            else if (chosen.value() && !FileDropZoneKind::document().accepts(*chosen.value()))
                Q_EMIT refused(FileDropZoneKind::document().refusal);
            else if (chosen.value())
                _applyFile(*chosen.value());
            done.complete(Unit{});
        });
    return done;
}

void DocScriptVm::handleDropped(const QString &path) {
    _applyFile(path);
}

void DocScriptVm::_applyFile(const QString &path) {
    path_ = path;
    text_.clear();
    Q_EMIT changed();
}

Future<QString> DocScriptVm::extract() {
    if (!path_ || loading_)
        return Future<QString>::ready(QString());
    _setLoading(true);
    progress_->setValue(0);
    busy_ = Loading::show(QStringLiteral("文档提取中...请勿离开"), progress_);
    upload_ = HttpCancelToken();
    const auto onProgress = [progress = QPointer<ProgressValue>(progress_)](qint64 sent,
                                                                            qint64 total) {
        const std::optional<int> percent = ProgressValue::percentOf(sent, total);
        if (progress && percent)
            progress->setValue(*percent);
    };
    Future<QString> done;
    Api::apiPdfExtractText(*path_, onProgress, upload_)
        .then(this, [this, done](const Result<QString> &extracted) {
            upload_.reset();
            if (extracted.ok())
                text_ = extracted.value();
            else
                LogUtils::e(QStringLiteral("文档提取失败 ") + extracted.error());
            // Only this busy box: the service's error toast stays on screen.
            Loading::hide(busy_);
            _setLoading(false);
            done.complete(extracted.ok() ? Result<QString>(text_) : extracted);
        });
    return done;
}

void DocScriptVm::_setLoading(bool loading) {
    loading_ = loading;
    Q_EMIT changed();
}
