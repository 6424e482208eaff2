/*
 * Reads and writes a nested user with three texts beside it. The user decides whether anything is
 * written at all.
 */
#include "models/model_user_info.h"

#include "models/record_fields.h"

Result<ModelUserInfo> ModelUserInfo::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelUserInfo"));
    ModelUserInfo info;
    info.user = in.record<User>(QStringLiteral("user"));
    info.token = in.text(QStringLiteral("token"));
    info.deviceName = in.text(QStringLiteral("deviceName"));
    info.deviceId = in.text(QStringLiteral("deviceId"));
    return in.finish(std::move(info));
}

OrderedJsonObject ModelUserInfo::toJson() const {
    OrderedJsonObject out;
    // A token held without a user is not written: the result is {}, not a map with a null user.
    if (!user)
        return out;
    out.insert(QStringLiteral("user"), user->toJson());
    // A null text keeps its key with the value null, while an empty one is written as "".
    out.insert(QStringLiteral("token"), record_fields::textValue(token));
    out.insert(QStringLiteral("deviceName"), record_fields::textValue(deviceName));
    out.insert(QStringLiteral("deviceId"), record_fields::textValue(deviceId));
    return out;
}
