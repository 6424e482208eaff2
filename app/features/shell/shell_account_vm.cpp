/*
 * Reads the signed-in user out of the shared UserInfoProvider and ends the sign-in on request.
 * Nothing is cached here: each getter asks the provider again, and the provider's change signal is
 * passed on so that views know when to read. Both ways out clear the provider and the stored token
 * and user, but signOut does so whatever the service answers, while unbind waits for success.
 */
#include "features/shell/shell_account_vm.h"

#include "core/api/api.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "provider/user_info_provider.h"

namespace {
// Empty text is sent as no value at all, not as an empty string.
std::optional<QString> orNone(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

ShellAccountVm::ShellAccountVm(UserInfoProvider &users, QObject *parent)
    : QObject(parent)
    , users_(users) {
    connect(&users_, &UserInfoProvider::changed, this, &ShellAccountVm::changed);
}

QString ShellAccountVm::nickname() const {
    // Both the record and the user inside it may be absent; either case gives an empty name, which
    // signedIn() reads as signed out.
    const auto &record = users_.user();
    return record && record->user ? record->user->nickname : QString();
}

QString ShellAccountVm::deviceId() const {
    return users_.user() ? users_.user()->deviceId : QString();
}

QString ShellAccountVm::deviceName() const {
    return users_.user() ? users_.user()->deviceName : QString();
}

QString ShellAccountVm::unbindLineText(const QString &deviceName) {
    return deviceName.isEmpty() ? QStringLiteral("解绑设备")
                                : QStringLiteral("解绑设备（") + deviceName + QStringLiteral("）");
}

QString ShellAccountVm::unbindQuestion(const QString &deviceName) {
    return deviceName.isEmpty() ? QStringLiteral("解绑后当前电脑将无法继续使用账号，确定解绑？")
                                : QStringLiteral("解绑后「") + deviceName +
                                      QStringLiteral("」将无法继续使用账号，确定解绑？");
}

void ShellAccountVm::forgetUser() {
    users_.setNull();
    SystemAbility::removeLocalStorage(QStringLiteral("token"));
    SystemAbility::removeLocalStorage(QStringLiteral("user"));
}

void ShellAccountVm::signOut() {
    users_.setNull();
    Api::apiLogout(); // its failure changes nothing here
    SystemAbility::removeLocalStorage(QStringLiteral("token"));
    SystemAbility::removeLocalStorage(QStringLiteral("user"));
}

Future<bool> ShellAccountVm::unbind(const QString &deviceId, const QString &deviceName) {
    Future<bool> done;
    Api::apiUnbindDevice(orNone(deviceId), orNone(deviceName))
        .then(this, [this, done](const Result<Unit> &reply) {
            if (!reply.ok()) {
                done.complete(false);
                return;
            }
            // The user is forgotten before the future completes, so a caller that receives true
            // already finds the provider cleared.
            forgetUser();
            ToastLayer::instance().showText(QStringLiteral("设备已解绑"));
            done.complete(true);
        });
    return done;
}
