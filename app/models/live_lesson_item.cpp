/*
 * Converts a course video to and from JSON through one table shared by both directions, plus one
 * key that is looked at while reading and then let go.
 */
#include "models/live_lesson_item.h"

#include "models/record_fields.h"

namespace {
const RecordField<LiveLessonItem> kFields[] = {
    {"status_text", &LiveLessonItem::statusText},
    {"id", &LiveLessonItem::id},
    {"title", &LiveLessonItem::title},
    {"poseter_url", &LiveLessonItem::poseterUrl},
    {"scannum", &LiveLessonItem::scannum},
    {"times", &LiveLessonItem::times},
    {"video_url", &LiveLessonItem::videoUrl},
    {"cate", &LiveLessonItem::cate},
    {"weigh", &LiveLessonItem::weigh},
    {"status", &LiveLessonItem::status},
    {"create_time", &LiveLessonItem::createTime},
    {"update_time", &LiveLessonItem::updateTime},
    {"delete_time", &LiveLessonItem::deleteTime},
};
} // namespace

Result<LiveLessonItem> LiveLessonItem::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("LiveLessonItem"));
    LiveLessonItem item;
    record_fields::read<LiveLessonItem>(in, item, kFields);
    // It has no row in the table because a row needs a member to fill and would also make toJson
    // write the key. The call stands before finish so that the check counts in the Result.
    in.text(QStringLiteral("dy_url")); // checked for its type, not used by this program
    return in.finish(std::move(item));
}

OrderedJsonObject LiveLessonItem::toJson() const {
    OrderedJsonObject out;
    record_fields::write<LiveLessonItem>(out, *this, kFields);
    return out;
}
