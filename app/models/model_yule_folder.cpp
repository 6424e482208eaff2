/*
 * Reads and writes two independent lists of the same item type. Items are written through their
 * own toJson() and keep their list order.
 */
#include "models/model_yule_folder.h"

#include "models/record_fields.h"

Result<ModelYuleFolder> ModelYuleFolder::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelYuleFolder"));
    ModelYuleFolder folders;
    folders.showList = in.optionalRecordList<FolderItem>(QStringLiteral("showList"));
    folders.hiddenList = in.optionalRecordList<FolderItem>(QStringLiteral("hiddenList"));
    return in.finish(std::move(folders));
}

OrderedJsonObject ModelYuleFolder::toJson() const {
    OrderedJsonObject out;
    // A set but empty list is written as [], while an unset one leaves out its key, so "no
    // categories" stays distinct from "not sent".
    if (showList)
        out.insert(QStringLiteral("showList"), record_fields::writeList(*showList));
    if (hiddenList)
        out.insert(QStringLiteral("hiddenList"), record_fields::writeList(*hiddenList));
    return out;
}
