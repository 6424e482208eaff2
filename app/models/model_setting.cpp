/*
 * Carries one optional nested record, config, between JSON and memory; with config unset toJson()
 * gives an empty map, not a null entry.
 */
#include "models/model_setting.h"

#include "core/json/json_reader.h"

Result<ModelSetting> ModelSetting::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelSetting"));
    ModelSetting setting;
    setting.config = in.record<Config>(QStringLiteral("config"));
    return in.finish(std::move(setting));
}

OrderedJsonObject ModelSetting::toJson() const {
    OrderedJsonObject out;
    if (config)
        out.insert(QStringLiteral("config"), config->toJson());
    return out;
}
