/*
 * Converts a banner between the service's JSON and BannerList through one table of keys and
 * members, which reading and writing share, so a row added there is carried in both directions.
 */
#include "models/banner_list.h"

#include "models/record_fields.h"

namespace {
const RecordField<BannerList> kFields[] = {
    {"jump_type_text", &BannerList::jumpTypeText},
    {"status_text", &BannerList::statusText},
    {"id", &BannerList::id},
    {"title", &BannerList::title},
    {"imgurl", &BannerList::imgurl},
    {"jump_type", &BannerList::jumpType},
    {"jump_url", &BannerList::jumpUrl},
    {"create_time", &BannerList::createTime},
    {"update_time", &BannerList::updateTime},
    {"weigh", &BannerList::weigh},
    {"status", &BannerList::status},
    {"delete_time", &BannerList::deleteTime},
};
} // namespace

Result<BannerList> BannerList::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("BannerList"));
    BannerList banner;
    record_fields::read<BannerList>(in, banner, kFields);
    // The reads are not checked one by one; the outcome of the whole record comes with the Result
    // that finish returns.
    return in.finish(std::move(banner));
}

OrderedJsonObject BannerList::toJson() const {
    OrderedJsonObject out;
    record_fields::write<BannerList>(out, *this, kFields);
    return out;
}
