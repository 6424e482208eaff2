/*
 * Converts the installer record from and to JSON with one table that pairs each key with a struct
 * member. Both directions walk the same table, so a new field needs a member and one entry here.
 */
#include "models/android_row.h"

#include "models/record_fields.h"

namespace {
const RecordField<AndroidRow> kFields[] = {
    {"id", &AndroidRow::id},
    {"version_title", &AndroidRow::versionTitle},
    {"version_number", &AndroidRow::versionNumber},
    {"down_url", &AndroidRow::downUrl},
    {"content", &AndroidRow::content},
    {"type", &AndroidRow::type},
    {"is_force", &AndroidRow::isForce},
    {"md5", &AndroidRow::md5},
    {"create_time", &AndroidRow::createTime},
    {"update_time", &AndroidRow::updateTime},
    {"delete_time", &AndroidRow::deleteTime},
    {"status", &AndroidRow::status},
};
} // namespace

// The reader carries any problem found in the fields, and finish() turns it and the row into the
// result.
Result<AndroidRow> AndroidRow::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("AndroidRow"));
    AndroidRow row;
    record_fields::read<AndroidRow>(in, row, kFields);
    return in.finish(std::move(row));
}

OrderedJsonObject AndroidRow::toJson() const {
    OrderedJsonObject out;
    record_fields::write<AndroidRow>(out, *this, kFields);
    return out;
}
