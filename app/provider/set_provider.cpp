/*
 * Fetches the server settings and publishes them to listeners, keeping the last good copy when a
 * fetch fails.
 */
#include "provider/set_provider.h"

#include "core/api/api.h"
#include "core/utils/toast_layer.h"

SetProvider::SetProvider(QObject *parent)
    : QObject(parent) {}

Future<Unit> SetProvider::assign() {
    Future<Unit> done;
    Api::apiGetSetting().then(this, [this, done](const Result<ModelSetting> &fetched) {
        if (fetched.ok()) {
            setting_ = fetched.value();
            emit changed();
        } else {
            // The endpoint layer has logged the failure already.
            ToastLayer::instance().showText(QStringLiteral("获取系统配置失败") + fetched.error());
        }
        // Completed on both paths, and after changed(), so a waiting caller finds the new settings
        // in place and the listeners already told.
        done.complete(Unit{});
    });
    return done;
}
