#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The signed-in account. The server may send the account's password field; it is checked
// for its type and dropped, so no copy of it lives in memory, in the cache or in a log.
struct User {
    std::optional<qint64> id;
    QString nickname;
    QString phone; // also the identity on the remote-control relay and towards the chat bot
    QString avatar;
    QString createTime;
    QString updateTime;
    QString loginTime;
    std::optional<qint64> status;
    std::optional<qint64> total;
    std::optional<qint64> income;
    std::optional<qint64> expand;
    QString openid;
    std::optional<double> monthTotal;
    std::optional<qint64> monthInit = 0; // 0 when the server sends none
    QString freshTime;
    QString channel;
    std::optional<double> storageTotal;
    std::optional<double> storageInit;
    QString regcode;
    std::optional<qint64> gender;

    static Result<User> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
