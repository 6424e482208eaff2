/*
 * Sends the trimmed text to the sensitive-word check, one request at a time, and announces loading
 * and the resulting hits through changed().
 */
#include "features/sensitive_page/sensitive_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"

SensitiveVm::SensitiveVm(QObject *parent)
    : QObject(parent)
    , text_(new TextController(this)) {}

Future<Unit> SensitiveVm::detect() {
    const QString text = text_->trimmed();
    if (text.isEmpty()) {
        hits_.clear();
        Q_EMIT changed();
        return Future<Unit>::ready(Unit{});
    }
    // A second call during a check sends nothing and completes at once, before the running check
    // ends.
    if (loading_)
        return Future<Unit>::ready(Unit{});
    _setLoading(true);
    Future<Unit> done;
    Api::apiSensitiveCheck(text).then(this, [this, done](const Result<QStringList> &words) {
        if (words.ok()) {
            hits_ = words.value();
        } else {
            LogUtils::e(QStringLiteral("违禁词检测失败 ") + words.error());
            hits_.clear();
        }
        // hits_ is set first, so the changed() raised here shows the hits and the end of loading
        // together.
        _setLoading(false);
        done.complete(Unit{});
    });
    return done;
}

void SensitiveVm::_setLoading(bool loading) {
    loading_ = loading;
    Q_EMIT changed();
}
