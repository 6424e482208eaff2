#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One of the user's script folders.
struct ModelFolder {
    std::optional<qint64> id;
    QString title;
    std::optional<qint64> userId;
    QString createTime;
    QString updateTime;
    QString deleteTime;
    std::optional<qint64> dialogueCount; // scripts in the folder

    static Result<ModelFolder> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
