/*
 * Keeps the state behind the settings dialog and emits changed() when it moves, so the view can
 * read everything again. Loading the devices checks the permission, lists the microphones, picks
 * one and opens a preview on it; from then on PCM chunks run through the meter, which has its own
 * signal, levelsChanged(). Loading and preview share one recorder, created on first use, and a
 * preview is always ended before another is opened. Once disposeMicResources() has run, no preview
 * starts again.
 */
#include "features/shell/shell_setting_vm.h"

#include "core/api/api.h"
#include "core/utils/clock.h"
#include "core/utils/loading.h"
#include "core/utils/log_utils.h"
#include "core/utils/shell_shortcut_prefs.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "provider/user_info_provider.h"
#include "services/record_service.h"

#include <QJsonObject>

const QString ShellSettingVm::inputDeviceKey = QStringLiteral("shell_input_device_id");

// The user record is held by reference and has to outlive this object. Its changes are passed on
// as changed(), because gender() reads the record afresh and keeps no copy.
ShellSettingVm::ShellSettingVm(UserInfoProvider &users, QObject *parent)
    : QObject(parent)
    , users_(users) {
    connect(&users_, &UserInfoProvider::changed, this, &ShellSettingVm::changed);
}

ShellSettingVm::~ShellSettingVm() {
    disposeMicResources();
}

const QStringList &ShellSettingVm::tabs() {
    static const QStringList captions = {QStringLiteral("基本设置"), QStringLiteral("快捷键"),
                                         QStringLiteral("关于升级")};
    return captions;
}

int ShellSettingVm::gender() const {
    const auto &record = users_.user();
    // 0 also stands for a missing record, user or gender, so a caller can't tell "unset" from a
    // stored 0.
    return record && record->user && record->user->gender ? int(*record->user->gender) : 0;
}

QString ShellSettingVm::pickerLabel() const {
    if (loadingDevices_)
        return QStringLiteral("正在检测麦克风…");
    if (devices_.isEmpty())
        return QStringLiteral("无可用麦克风");
    // The selection is matched by id, so the label comes from the current list; a selected device
    // missing from it falls through to the system default text.
    if (selectedDevice_)
        for (const AudioInputDevice &device : devices_)
            if (device.id == selectedDevice_->id)
                return device.label;
    return QStringLiteral("系统默认麦克风");
}

void ShellSettingVm::start() {
    ShellShortcutPrefs::ensureLoaded();
    loadInputDevices();
    Q_EMIT changed();
}

void ShellSettingVm::selectTab(int tab) {
    const int previous = currentTab_;
    currentTab_ = tab;
    Q_EMIT changed();
    // Leaving the basic tab releases the microphone. Coming back lists the devices if that was not
    // yet requested here, and otherwise reopens the preview; the previewRunning_ test keeps a
    // repeated tap on the same tab from restarting it.
    if (previous == basicTab && tab != basicTab)
        stopMicPreview();
    if (tab != basicTab)
        return;
    if (!devicesRequested_) {
        devicesRequested_ = true;
        loadInputDevices();
    } else if (!devices_.isEmpty() && !previewRunning_) {
        startMicPreview();
    }
}

void ShellSettingVm::setStayOnTop(bool on) {
    stayOnTop_ = on;
    Q_EMIT changed();
}

// An empty `device` means the system default and removes the stored id. The choice is stored
// before the preview opens, so it is kept even if the device can't be opened.
void ShellSettingVm::chooseDevice(const std::optional<AudioInputDevice> &device) {
    selectedDevice_ = device;
    Q_EMIT changed();
    persistSelectedInputDevice();
    if (!devices_.isEmpty())
        startMicPreview();
}

void ShellSettingVm::persistSelectedInputDevice() {
    if (selectedDevice_)
        SystemAbility::saveLocalStorage(inputDeviceKey, selectedDevice_->id);
    else
        SystemAbility::removeLocalStorage(inputDeviceKey);
}

Future<Unit> ShellSettingVm::loadInputDevices() {
    loadingDevices_ = true;
    micMessage_.reset();
    Q_EMIT changed();
    if (!recorder_)
        recorder_ = RecordService::instance().createRecorder();
    // This and the listing failure return early with a message and leave devices_ and the
    // selection as they were.
    if (!recorder_->hasPermission()) {
        loadingDevices_ = false;
        micMessage_ = QStringLiteral("未获得麦克风权限，请在系统设置中允许本应用使用麦克风。");
        Q_EMIT changed();
        return Future<Unit>::ready(Unit{});
    }
    const Result<QList<AudioInputDevice>> listing = recorder_->listInputDevices();
    if (!listing.ok()) {
        LogUtils::e(QStringLiteral("枚举麦克风失败 ") + listing.error());
        loadingDevices_ = false;
        micMessage_ = QStringLiteral("枚举麦克风失败：") + listing.error();
        Q_EMIT changed();
        return Future<Unit>::ready(Unit{});
    }
    const QList<AudioInputDevice> &listed = listing.value();
    const QString saved =
        SystemAbility::getLocalStorage<QString>(inputDeviceKey).value_or(QString());
    std::optional<AudioInputDevice> savedDevice;
    // A saved id that is not listed now, say an unplugged device, leaves savedDevice empty. With
    // "B" saved and A and C listed, A is selected while "B" stays stored, so a later load that
    // lists B picks it again.
    if (!saved.isEmpty())
        for (const AudioInputDevice &device : listed)
            if (device.id == saved) {
                savedDevice = device;
                break;
            }
    devices_ = listed;
    // A first device chosen for want of a saved one is not stored.
    selectedDevice_ =
        savedDevice
            ? savedDevice
            : (listed.isEmpty() ? std::nullopt : std::optional<AudioInputDevice>(listed.first()));
    loadingDevices_ = false;
    if (listed.isEmpty())
        micMessage_ = QStringLiteral("未检测到可用麦克风设备。");
    Q_EMIT changed();
    if (listed.isEmpty())
        return Future<Unit>::ready(Unit{});
    return startMicPreview();
}

Future<Unit> ShellSettingVm::startMicPreview() {
    if (!recorder_ || devices_.isEmpty() || disposed_)
        return Future<Unit>::ready(Unit{});
    // Drops the old connections as well as the old stream; otherwise each chunk would reach
    // onMicPcm twice after a restart.
    endPreview();
    RecordConfig config;
    config.device = selectedDevice_;
    pcmSubscription_ = connect(recorder_, &AudioRecorder::pcm, this, &ShellSettingVm::onMicPcm);
    failureSubscription_ =
        connect(recorder_, &AudioRecorder::failed, this, [this](const QString &error) {
            LogUtils::e(QStringLiteral("麦克风预览中断: ") + error);
            // Set before stopMicPreview(), whose changed() then brings the message to the view.
            micMessage_ = QStringLiteral("麦克风预览中断，请尝试重新选择设备。");
            stopMicPreview();
        });
    // Both signals are connected before the stream opens, so no early chunk or failure is missed.
    // If opening fails they are disconnected again, and previewRunning_ is still false from
    // endPreview().
    const Result<Unit> opened = recorder_->startStream(config);
    if (!opened.ok()) {
        LogUtils::e(QStringLiteral("无法打开麦克风预览: ") + opened.error());
        disconnect(pcmSubscription_);
        disconnect(failureSubscription_);
        micMessage_ = QStringLiteral("无法打开麦克风预览：") + opened.error();
        Q_EMIT changed();
        return Future<Unit>::ready(Unit{});
    }
    previewRunning_ = true;
    Q_EMIT changed();
    return Future<Unit>::ready(Unit{});
}

// Emits nothing, so a restart and the destructor can use it too; stopMicPreview() adds the signal.
// It may be called with no preview running: disconnecting a dead connection does nothing, and the
// recorder is stopped only if a preview had started.
void ShellSettingVm::endPreview() {
    disconnect(pcmSubscription_);
    disconnect(failureSubscription_);
    if (recorder_ && previewRunning_)
        recorder_->stop();
    previewRunning_ = false;
    meter_.reset();
}

Future<Unit> ShellSettingVm::stopMicPreview() {
    endPreview();
    Q_EMIT changed();
    return Future<Unit>::ready(Unit{});
}

void ShellSettingVm::onMicPcm(const QByteArray &chunk) {
    const qint64 nowMs = Clock::instance().now().toMSecsSinceEpoch();
    if (meter_.onPcm(chunk, nowMs))
        Q_EMIT levelsChanged();
}

Future<Unit> ShellSettingVm::setGender(int value) {
    const auto &record = users_.user();
    const std::optional<qint64> current =
        record && record->user ? record->user->gender : std::nullopt;
    // Compares with the optional rather than with gender(): when no gender is stored, choosing 0
    // still sends the request, while choosing 1 with 1 stored returns at once.
    if (current && *current == value)
        return Future<Unit>::ready(Unit{});
    const LoadingHandle busy = Loading::show();
    // The callbacks complete their own copies of `done`, which share its state with the one
    // returned. It completes with Unit on failure too; the user learns of the error from the
    // toast.
    Future<Unit> done;
    Api::apiUpdateUserInfo(QJsonObject{{QStringLiteral("gender"), value}})
        .then(this, [this, busy, value, done](const Result<Unit> &updated) {
            if (!updated.ok()) {
                busy.close();
                LogUtils::e(QStringLiteral("设置主播性别失败 ") + updated.error());
                ToastLayer::instance().showText(QStringLiteral("设置失败") + updated.error());
                done.complete(Unit{});
                return;
            }
            // The loading indicator stays up through this second step, so each path has to close
            // it. The outcome is read from lastFetchError(), not from the callback's argument.
            users_.assign().then(this, [this, busy, value, done](const Result<Unit> &) {
                busy.close();
                // The control shows the refreshed record: without it, success would be a lie.
                if (const std::optional<QString> &error = users_.lastFetchError())
                    ToastLayer::instance().showText(QStringLiteral("设置失败") + *error);
                else
                    ToastLayer::instance().showText(value == 1 ? QStringLiteral("已切换为男主播")
                                                               : QStringLiteral("已切换为女主播"));
                done.complete(Unit{});
            });
        });
    return done;
}

Future<Unit> ShellSettingVm::setShortcutEnabled(const QString &id, bool enabled) {
    Future<Unit> done;
    ShellShortcutPrefs::setEnabled(id, enabled).then(this, [this, done](const Result<Unit> &saved) {
        if (!saved.ok())
            LogUtils::e(QStringLiteral("保存快捷键开关失败 ") + saved.error());
        // Emitted after a failed save as well, so the view reads the stored switches again. Unlike
        // in setGender(), the caller receives the error through `done`.
        Q_EMIT changed();
        done.complete(saved);
    });
    return done;
}

// A caller that gets true must call endUpdateCheck() when done, or later checks stay refused.
bool ShellSettingVm::beginUpdateCheck() {
    if (checkingUpdate_)
        return false;
    checkingUpdate_ = true;
    Q_EMIT changed();
    return true;
}

void ShellSettingVm::endUpdateCheck() {
    checkingUpdate_ = false;
    Q_EMIT changed();
}

void ShellSettingVm::disposeMicResources() {
    if (disposed_)
        return;
    // The flag lets the destructor follow an earlier explicit call without harm. endPreview()
    // comes before recorder_ is cleared because it needs the pointer to stop the stream.
    disposed_ = true;
    endPreview();
    if (!recorder_)
        return;
    // The recorder outlives the dialog by a moment so the platform can finish closing the
    // device before it goes.
    AudioRecorder *recorder = recorder_;
    recorder_ = nullptr;
    // Without a parent, the recorder is not deleted along with this object. The timer uses the
    // recorder as its context and captures the local pointer, since this object may be gone when
    // the delay ends.
    recorder->setParent(nullptr);
    Clock::singleShot(disposeDelayMs, recorder, [recorder] { recorder->deleteLater(); });
}
