/*
 * Keeps the prompter settings as a JSON map in a local preference. config() turns the stored map,
 * or the working map if there is none, into a typed record, and setConfig() lays changes over the
 * same source before saving.
 */
#include "provider/tavrin_setting_provider.h"

#include "core/json/json_reader.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"

namespace {
const QString kPreferenceKey = QStringLiteral("live_config");
} // namespace

// Starting from the defaults gives config() a complete map before anything has been stored.
TavrinSettingProvider::TavrinSettingProvider(QObject *parent)
    : QObject(parent)
    , workingMap_(ModelLiveConfig().toJson().toJsonObject()) {}

std::optional<QJsonObject> TavrinSettingProvider::storedMap() {
    const std::optional<QString> text = SystemAbility::getLocalStorage<QString>(kPreferenceKey);
    // Nothing stored yet is a normal state, so unlike damaged text it is not reported.
    if (!text)
        return std::nullopt;
    Result<QJsonObject> map = parseJsonObject(text->toUtf8());
    if (!map.ok()) {
        reportOnce(QStringLiteral("stored text unreadable (%1)").arg(map.error()));
        return std::nullopt;
    }
    return std::move(map).value();
}

// Only the latest problem is remembered: faults A, A, B, A give three log lines.
void TavrinSettingProvider::reportOnce(const QString &problem) {
    // Boards read the settings on every redraw: one line per distinct fault is enough.
    if (problem == lastReported_)
        return;
    lastReported_ = problem;
    LogUtils::w(QStringLiteral("[live_config] 提词设置有误，已改用默认值: ") + problem);
}

Future<ModelLiveConfig> TavrinSettingProvider::config() {
    QStringList repairs;
    const ModelLiveConfig config =
        ModelLiveConfig::fromStored(storedMap().value_or(workingMap_), &repairs);
    if (!repairs.isEmpty())
        reportOnce(repairs.join(QStringLiteral("; ")));
    return Future<ModelLiveConfig>::ready(config);
}

Future<Unit> TavrinSettingProvider::setConfig(const QJsonObject &changes) {
    // The stored map is read again so that the changes land on its current values. If it is
    // unreadable, the working map is the base and the save replaces the damaged text.
    if (std::optional<QJsonObject> stored = storedMap())
        workingMap_ = std::move(*stored);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        workingMap_.insert(it.key(), it.value());
    Future<Unit> done;
    const QString text = QString::fromUtf8(encodeLiveConfigMap(workingMap_));
    SystemAbility::saveLocalStorage(kPreferenceKey, text)
        .then(this, [this, done](const Result<Unit> &saved) {
            // Listeners are told whether or not the save worked; the caller gets the save's own
            // result.
            emit changed();
            done.complete(saved);
        });
    return done;
}
