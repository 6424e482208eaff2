/*
 * Reads and writes a flat record by walking one table in both directions, so a key added there is
 * both read and written.
 */
#include "models/random_content.h"

#include "models/record_fields.h"

namespace {
// The member's type picks the reader call: id goes through optionalInteger(), search through
// text(). Row order is output order.
const RecordField<RandomContent> kFields[] = {
    {"id", &RandomContent::id},
    {"category_id", &RandomContent::categoryId},
    {"search", &RandomContent::search},
    {"weigh", &RandomContent::weigh},
    {"status", &RandomContent::status},
    {"create_time", &RandomContent::createTime},
    {"update_time", &RandomContent::updateTime},
    {"content", &RandomContent::content},
    {"user_id", &RandomContent::userId},
};
} // namespace

Result<RandomContent> RandomContent::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("RandomContent"));
    RandomContent line;
    // The type is spelled out because the compiler cannot deduce it from a plain array passed as a
    // std::span.
    record_fields::read<RandomContent>(in, line, kFields);
    return in.finish(std::move(line));
}

OrderedJsonObject RandomContent::toJson() const {
    OrderedJsonObject out;
    record_fields::write<RandomContent>(out, *this, kFields);
    return out;
}
