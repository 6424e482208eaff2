/*
 * Holds the chosen file and carries out its upload. While loading_ is set, picking, dropping and a
 * second extract are all turned away, so path_ stays the file being sent. extract starts the
 * request and finish ends it, completing the future that extract handed out.
 */
#include "features/video_script_page/video_script_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "core/utils/toast_layer.h"
#include "widgets/file_drop_zone_kind.h"

#include <QFileInfo>

namespace {
void logFailure(const QString &error) {
    LogUtils::e(QStringLiteral("音视频提交失败 ") + error +
                QStringLiteral(" VideoScriptVm::extract"));
}
} // namespace

VideoScriptVm::VideoScriptVm(QObject *parent)
    : QObject(parent)
    , upload_(this) {}

void VideoScriptVm::pickMedia() {
    if (loading_)
        return;
    const FileDropZoneKind &media = FileDropZoneKind::media();
    media.pick(
        this, QStringLiteral("选择媒体失败 "),
        [&media] { ToastLayer::instance().showText(media.refusal); },
        [this](const QString &path) { _applyFile(path); },
        QStringLiteral(" VideoScriptVm::pickMedia"));
}

void VideoScriptVm::handleDropped(const QString &path) {
    _applyFile(path);
}

void VideoScriptVm::_applyFile(const QString &path) {
    // Checked again although pickMedia did so, since an upload may have started while the file
    // dialog was open.
    if (loading_)
        return;
    path_ = path;
    Q_EMIT changed();
}

void VideoScriptVm::_setLoading(bool flag) {
    loading_ = flag;
    Q_EMIT changed();
}

Future<QString> VideoScriptVm::extract(const QString &uploadAddress) {
    if (!path_ || loading_)
        return Future<QString>::ready(QString());
    if (uploadAddress.isEmpty()) {
        logFailure(QStringLiteral("服务器设置中没有上传地址 voice_add_url"));
        ToastLayer::instance().showText(QStringLiteral("未获取到上传地址，请稍后重试"));
        return Future<QString>::ready(QString());
    }
    _setLoading(true);
    const QString fileName = QFileInfo(*path_).fileName();
    const HttpCancelToken cancel = upload_.begin(QStringLiteral("上传中"));
    // Copies share one result: finish completes the captured copy, and the caller sees it through
    // the returned one.
    Future<QString> done;
    Api::apiLiveTranslate(uploadAddress, *path_, fileName, upload_.onSent(), cancel)
        .then(this, [this, done](const Result<QString> &uploaded) { finish(uploaded, done); });
    return done;
}

// Closes only this upload's progress toast, so the service's error toast stays on screen.
void VideoScriptVm::finish(const Result<QString> &uploaded, const Future<QString> &done) {
    // The progress toast is closed before any error toast is shown below.
    upload_.end();
    _setLoading(false);
    // A job without a number could never be awaited: that is a failure too.
    const QString error = !uploaded.ok()               ? uploaded.error()
                          : uploaded.value().isEmpty() ? QStringLiteral("服务未返回任务编号")
                                                       : QString();
    if (!error.isEmpty()) {
        logFailure(error);
        ToastLayer::instance().showText(error);
        // Failures complete with an empty string and not an error, so callers need to test for
        // emptiness.
        done.complete(QString());
        return;
    }
    // Written only on success, so a failed upload leaves the previous job's number in place.
    fileNumber_ = uploaded.value();
    // The signal from _setLoading fired before the number was stored, so listeners need this
    // second one.
    Q_EMIT changed();
    done.complete(uploaded.value());
}
