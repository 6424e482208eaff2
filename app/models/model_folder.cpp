/*
 * Converts a script folder to and from JSON through one table shared by both directions; the
 * folder holds a count of its scripts, not the scripts themselves.
 */
#include "models/model_folder.h"

#include "models/record_fields.h"

namespace {
const RecordField<ModelFolder> kFields[] = {
    {"id", &ModelFolder::id},
    {"title", &ModelFolder::title},
    {"user_id", &ModelFolder::userId},
    {"create_time", &ModelFolder::createTime},
    {"update_time", &ModelFolder::updateTime},
    {"delete_time", &ModelFolder::deleteTime},
    {"dialogue_count", &ModelFolder::dialogueCount},
};
} // namespace

Result<ModelFolder> ModelFolder::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelFolder"));
    ModelFolder folder;
    // Fills text and optional integer members alike, the member's type in each row telling the two
    // apart.
    record_fields::read<ModelFolder>(in, folder, kFields);
    return in.finish(std::move(folder));
}

OrderedJsonObject ModelFolder::toJson() const {
    OrderedJsonObject out;
    record_fields::write<ModelFolder>(out, *this, kFields);
    return out;
}
