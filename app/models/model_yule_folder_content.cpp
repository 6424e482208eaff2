/*
 * Combines an optional list of nested records with flat integers described by a table. The list is
 * handled apart because RecordField covers only texts, integers and numbers.
 */
#include "models/model_yule_folder_content.h"

#include "models/record_fields.h"

namespace {
// Written after the list, in this order.
const RecordField<ModelYuleFolderContent> kFields[] = {
    {"is_system", &ModelYuleFolderContent::isSystem},
    {"system_pop", &ModelYuleFolderContent::systemPop},
    {"user_pop", &ModelYuleFolderContent::userPop},
};
} // namespace

Result<ModelYuleFolderContent> ModelYuleFolderContent::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelYuleFolderContent"));
    ModelYuleFolderContent page;
    page.list = in.optionalRecordList<ContentItem>(QStringLiteral("list"));
    record_fields::read<ModelYuleFolderContent>(in, page, kFields);
    return in.finish(std::move(page));
}

OrderedJsonObject ModelYuleFolderContent::toJson() const {
    OrderedJsonObject out;
    // Only the list can be missing from the output: with nothing set, the three table keys are
    // still written, each as null.
    if (list)
        out.insert(QStringLiteral("list"), record_fields::writeList(*list));
    record_fields::write<ModelYuleFolderContent>(out, *this, kFields);
    return out;
}
