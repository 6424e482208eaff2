#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One platform's latest installer (the same record for every platform).
struct AndroidRow {
    std::optional<qint64> id;
    QString versionTitle;                // version name shown to the user
    std::optional<qint64> versionNumber; // build number compared with the installed one
    QString downUrl;                     // installer address
    QString content;                     // release notes
    std::optional<qint64> type;
    std::optional<qint64> isForce; // 1 when the upgrade is mandatory
    QString md5;                   // of the installer, checked before it is started
    QString createTime;
    QString updateTime;
    QString deleteTime;
    std::optional<qint64> status;

    static Result<AndroidRow> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
