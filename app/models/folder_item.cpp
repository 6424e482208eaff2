/*
 * Converts an entry of the category lists to and from JSON through one shared table, with fewer
 * keys than the Category embedded in a line.
 */
#include "models/folder_item.h"

#include "models/record_fields.h"

namespace {
// A key without a row here does not reach the struct and is missing from toJson's output.
const RecordField<FolderItem> kFields[] = {
    {"id", &FolderItem::id},
    {"title", &FolderItem::title},
    {"weigh", &FolderItem::weigh},
    {"icon", &FolderItem::icon},
    {"detail_icon", &FolderItem::detailIcon},
    {"is_system", &FolderItem::isSystem},
};
} // namespace

Result<FolderItem> FolderItem::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("FolderItem"));
    FolderItem folder;
    record_fields::read<FolderItem>(in, folder, kFields);
    return in.finish(std::move(folder));
}

OrderedJsonObject FolderItem::toJson() const {
    OrderedJsonObject out;
    record_fields::write<FolderItem>(out, *this, kFields);
    return out;
}
