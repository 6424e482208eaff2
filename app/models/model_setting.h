#pragma once

#include "models/config.h"

#include <optional>

// The reply of the settings query.
struct ModelSetting {
    std::optional<Config> config;

    static Result<ModelSetting> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
