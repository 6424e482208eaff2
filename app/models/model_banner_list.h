#pragma once

#include "models/asr_config.h"
#include "models/banner_list.h"

#include <QList>

#include <optional>

// The home index: the banners and the dictation configuration.
struct ModelBannerList {
    std::optional<QList<BannerList>> bannerList; // only when the reply has the key
    // Only when the reply holds an object there; a value of another kind is ignored.
    std::optional<AsrConfig> asrConfig;

    static Result<ModelBannerList> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
