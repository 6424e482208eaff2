#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One line found by the reply search: the keys of a category's line without its category.
struct RandomContent {
    std::optional<qint64> id;
    std::optional<qint64> categoryId;
    QString search; // the search words attached to the line
    std::optional<qint64> weigh;
    std::optional<qint64> status;
    QString createTime;
    QString updateTime;
    QString content;
    std::optional<qint64> userId;

    static Result<RandomContent> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
