/*
 * Converts a script record to and from JSON through one shared table of keys and members, so both
 * directions keep the same names. Reading adds two steps that the table can't express: cleaning
 * the script text and picking up the kind number.
 */
#include "models/word_item.h"

#include "models/record_fields.h"
#include "models/script_content.h"

namespace {
const RecordField<WordItem> kFields[] = {
    {"id", &WordItem::id},
    {"title", &WordItem::title},
    {"content", &WordItem::content},
    {"user_id", &WordItem::userId},
    {"folder_id", &WordItem::folderId},
    {"weigh", &WordItem::weigh},
    {"status", &WordItem::status},
    {"create_time", &WordItem::createTime},
    {"update_time", &WordItem::updateTime},
    {"delete_time", &WordItem::deleteTime},
    {"description", &WordItem::description},
    {"folder_title", &WordItem::folderTitle},
    {"last_position", &WordItem::lastPosition},
    {"is_top", &WordItem::isTop},
};
} // namespace

Result<WordItem> WordItem::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("WordItem"));
    WordItem item;
    record_fields::read<WordItem>(in, item, kFields);
    // Has to follow the table read, which overwrites the member with the raw text.
    item.content = cleanScriptContent(item.content);
    // Kept out of kFields because toJson() writes every entry of that table.
    item.type = in.optionalInteger(QStringLiteral("type"));
    return in.finish(std::move(item));
}

OrderedJsonObject WordItem::toJson() const {
    OrderedJsonObject out;
    record_fields::write<WordItem>(out, *this, kFields);
    return out;
}
