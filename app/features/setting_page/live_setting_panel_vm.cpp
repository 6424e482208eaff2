/*
 * Keeps a panel's working copy in step with the stored settings, leaving the fields to the
 * subclass through adopt() and setSlider(). A stored change comes in by reload(); a user action
 * goes out by store(), which writes one key and, for remote origins, schedules a send of the whole
 * record. dragging_ tells adopt() which slider is in use, so that a reload leaves it alone.
 */
#include "features/setting_page/live_setting_panel_vm.h"

#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "provider/remote_provider.h"
#include "provider/tavrin_setting_provider.h"

LiveSettingPanelVm::LiveSettingPanelVm(FromViewType origin, TavrinSettingProvider &settings,
                                       RemoteProvider &remote, QString phone, QObject *parent)
    : QObject(parent)
    , origin_(origin)
    , settings_(settings)
    , remote_(&remote)
    , phone_(std::move(phone)) {}

// Call it once the subclass is fully constructed, since reload() ends in the pure virtual adopt().
// The connection comes before the first read so that no change between the two is missed.
void LiveSettingPanelVm::start() {
    connect(&settings_, &TavrinSettingProvider::changed, this, &LiveSettingPanelVm::reload);
    reload();
}

void LiveSettingPanelVm::reload() {
    settings_.config().then(this, [this](const Result<ModelLiveConfig> &config) {
        if (!config.ok()) {
            LogUtils::e(QStringLiteral("读取提词设置失败 ") + config.error());
            return;
        }
        adopt(config.value());
        loaded_ = true;
        emit changed();
    });
}

void LiveSettingPanelVm::dragSlider(SlideType slider, double value) {
    dragging_ = slider;
    setSlider(slider, value);
    emit changed();
}

void LiveSettingPanelVm::endSlider(SlideType slider, double value) {
    // Cleared before the value is stored, so a later reload takes this slider's field from storage
    // again.
    dragging_.reset();
    const auto [key, stored] = setSlider(slider, value);
    emit changed();
    // An empty key means the slider isn't one of this panel's.
    if (!key.isEmpty())
        store(key, stored);
}

void LiveSettingPanelVm::store(const QString &key, const QJsonValue &value) {
    settings_.setConfig(QJsonObject{{key, value}}).then(this, [key](const Result<Unit> &saved) {
        if (!saved.ok())
            LogUtils::e(QStringLiteral("保存提词设置失败 ") + key + QLatin1Char(' ') +
                        saved.error());
    });
    sendSocket();
}

void LiveSettingPanelVm::sendSocket() {
    if (!isRemoteOrigin(origin_))
        return;
    // A change made just before the panel closes is stored but not sent: the timer dies with it.
    Clock::singleShot(sendDelayMs, this, [this] {
        // Read when the timer fires, so the record sent also holds changes stored during the
        // delay.
        settings_.config().then(this, [this](const Result<ModelLiveConfig> &config) {
            if (!config.ok()) {
                LogUtils::e(QStringLiteral("读取提词设置失败 ") + config.error());
                return;
            }
            if (remote_)
                remote_->sendMessage(QStringLiteral("setting"), phone_,
                                     QString::fromUtf8(config->toJson().toJson()));
        });
    });
}
