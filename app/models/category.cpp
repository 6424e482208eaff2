/*
 * Maps the JSON of an embedded category to Category and back through one table shared by both
 * directions; ContentItem handles its nested category with these two methods.
 */
#include "models/category.h"

#include "models/record_fields.h"

namespace {
// The key is the service's spelling and the member is the program's own, so renaming a member here
// leaves the JSON unchanged.
const RecordField<Category> kFields[] = {
    {"status_text", &Category::statusText},
    {"id", &Category::id},
    {"title", &Category::title},
    {"desc", &Category::desc},
    {"weigh", &Category::weigh},
    {"status", &Category::status},
    {"create_time", &Category::createTime},
    {"update_time", &Category::updateTime},
    {"icon", &Category::icon},
    {"detail_icon", &Category::detailIcon},
    {"is_system", &Category::isSystem},
    {"user_id", &Category::userId},
};
} // namespace

Result<Category> Category::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("Category"));
    Category category;
    record_fields::read<Category>(in, category, kFields);
    return in.finish(std::move(category));
}

OrderedJsonObject Category::toJson() const {
    OrderedJsonObject out;
    record_fields::write<Category>(out, *this, kFields);
    return out;
}
