/*
 * Holds the chosen file and its last extracted text, and reports each change through changed().
 * Picking and dropping both end in _applyFile(), so either way resets the state alike. loading_
 * lets one extraction run at a time.
 */
#include "features/doc_script_page/doc_script_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "widgets/file_drop_zone_kind.h"

DocScriptVm::DocScriptVm(QObject *parent)
    : QObject(parent)
    , upload_(this) {}

Future<Unit> DocScriptVm::pickDocument() {
    const FileDropZoneKind &document = FileDropZoneKind::document();
    return document.pick(
        this, QStringLiteral("选择文档失败 "),
        [this, &document] { Q_EMIT refused(document.refusal); },
        [this](const QString &path) { _applyFile(path); });
}

void DocScriptVm::handleDropped(const QString &path) {
    _applyFile(path);
}

void DocScriptVm::_applyFile(const QString &path) {
    path_ = path;
    // The old text belonged to the previous choice, so it goes even if the same path is chosen
    // again.
    text_.clear();
    Q_EMIT changed();
}

Future<QString> DocScriptVm::extract() {
    if (!path_ || loading_)
        return Future<QString>::ready(QString());
    _setLoading(true);
    const HttpCancelToken cancel = upload_.begin(QStringLiteral("文档提取中...请勿离开"));
    Future<QString> done;
    Api::apiPdfExtractText(*path_, upload_.onSent(), cancel)
        .then(this, [this, done](const Result<QString> &extracted) {
            if (extracted.ok())
                text_ = extracted.value();
            else
                LogUtils::e(QStringLiteral("文档提取失败 ") + extracted.error());
            // The busy box and the flag are cleared before the future completes, so whoever waits
            // on it already sees loading() false and can start again.
            upload_.end();
            _setLoading(false);
            done.complete(extracted.ok() ? Result<QString>(text_) : extracted);
        });
    return done;
}

void DocScriptVm::_setLoading(bool loading) {
    loading_ = loading;
    Q_EMIT changed();
}
