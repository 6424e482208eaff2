/*
 * Converts the reply envelope from and to JSON; absent fields stay unset instead of getting a
 * default.
 */
#include "core/api/error_message_model.h"

#include "core/json/json_reader.h"

Result<ErrorMessageModel> ErrorMessageModel::fromJson(const QJsonObject &json) {
    JsonReader reader(json, QStringLiteral("ErrorMessageModel"));
    ErrorMessageModel model;
    model.code = reader.optionalInteger(QStringLiteral("code"));
    model.time = reader.optionalInteger(QStringLiteral("time"));
    // reader.text is asked only when a value is there, so a missing or null msg leaves the field
    // unset.
    if (json.contains(QStringLiteral("msg")) && !json.value(QStringLiteral("msg")).isNull())
        model.msg = reader.text(QStringLiteral("msg"));
    return reader.finish(model);
}

QJsonObject ErrorMessageModel::toJson() const {
    QJsonObject json;
    // Unset fields are written as null, so all three keys are present.
    json.insert(QStringLiteral("code"), code ? QJsonValue(*code) : QJsonValue());
    json.insert(QStringLiteral("time"), time ? QJsonValue(*time) : QJsonValue());
    json.insert(QStringLiteral("msg"), msg ? QJsonValue(*msg) : QJsonValue());
    return json;
}
