#pragma once

#include "models/user.h"

// The reply of sign-in and of the user query. Its map form, as JSON text, is also the cached
// user kept in the preferences.
struct ModelUserInfo {
    std::optional<User> user;
    QString token; // stored as the preference "token" after sign-in
    QString deviceName;
    QString deviceId;

    static Result<ModelUserInfo> fromJson(const QJsonObject &json);
    // user, token, deviceName, deviceId in this order; an empty map when there is no user.
    OrderedJsonObject toJson() const;
};
