/*
 * Converts a line of a category to and from JSON: a shared table covers the flat values, while the
 * embedded category, a record of its own, is handled separately through Category.
 */
#include "models/content_item.h"

#include "models/record_fields.h"

namespace {
const RecordField<ContentItem> kFields[] = {
    {"id", &ContentItem::id},
    {"category_id", &ContentItem::categoryId},
    {"search", &ContentItem::search},
    {"weigh", &ContentItem::weigh},
    {"status", &ContentItem::status},
    {"create_time", &ContentItem::createTime},
    {"update_time", &ContentItem::updateTime},
    {"content", &ContentItem::content},
    {"user_id", &ContentItem::userId},
};
} // namespace

Result<ContentItem> ContentItem::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ContentItem"));
    ContentItem line;
    record_fields::read<ContentItem>(in, line, kFields);
    line.category = in.record<Category>(QStringLiteral("category"));
    return in.finish(std::move(line));
}

OrderedJsonObject ContentItem::toJson() const {
    OrderedJsonObject out;
    record_fields::write<ContentItem>(out, *this, kFields);
    // Without a category the key is left out rather than written as null; with one it follows the
    // table's keys.
    if (category)
        out.insert(QStringLiteral("category"), category->toJson());
    return out;
}
