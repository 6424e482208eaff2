/*
 * Reads and writes the home index, keeping a missing part apart from an empty one: a missing part
 * stays unset and toJson leaves its key out.
 */
#include "models/model_banner_list.h"

#include "models/record_fields.h"

Result<ModelBannerList> ModelBannerList::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelBannerList"));
    ModelBannerList index;
    index.bannerList = in.optionalRecordList<BannerList>(QStringLiteral("bannerList"));
    const QJsonValue asr = json.value(QStringLiteral("asrConfig"));
    if (asr.isObject())
        index.asrConfig = AsrConfig::fromJson(asr.toObject()).value();
    return in.finish(std::move(index));
}

OrderedJsonObject ModelBannerList::toJson() const {
    OrderedJsonObject out;
    if (bannerList)
        out.insert(QStringLiteral("bannerList"), record_fields::writeList(*bannerList));
    if (asrConfig)
        out.insert(QStringLiteral("asrConfig"), asrConfig->toJson());
    return out;
}
