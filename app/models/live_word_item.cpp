/*
 * Converts an official speech to and from JSON through one shared table, with a cleaning step on
 * the speech text after reading. What toJson writes is therefore the cleaned text, not necessarily
 * the text received.
 */
#include "models/live_word_item.h"

#include "models/record_fields.h"
#include "models/script_content.h"

namespace {
const RecordField<LiveWordItem> kFields[] = {
    {"cate_text", &LiveWordItem::cateText},
    {"status_text", &LiveWordItem::statusText},
    {"id", &LiveWordItem::id},
    {"title", &LiveWordItem::title},
    {"content", &LiveWordItem::content},
    {"scannum", &LiveWordItem::scannum},
    {"cate", &LiveWordItem::cate},
    {"create_time", &LiveWordItem::createTime},
    {"update_time", &LiveWordItem::updateTime},
    {"delete_time", &LiveWordItem::deleteTime},
    {"weigh", &LiveWordItem::weigh},
    {"status", &LiveWordItem::status},
    {"description", &LiveWordItem::description},
};
} // namespace

Result<LiveWordItem> LiveWordItem::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("LiveWordItem"));
    LiveWordItem item;
    record_fields::read<LiveWordItem>(in, item, kFields);
    // Runs after the table has filled content and before finish takes the item over; moved
    // earlier, it would clean the default text and the read would then overwrite it.
    item.content = cleanScriptContent(item.content);
    return in.finish(std::move(item));
}

OrderedJsonObject LiveWordItem::toJson() const {
    OrderedJsonObject out;
    record_fields::write<LiveWordItem>(out, *this, kFields);
    return out;
}
