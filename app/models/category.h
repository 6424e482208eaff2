#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A category of interaction lines as embedded in a line.
struct Category {
    QString statusText; // status for display
    std::optional<qint64> id;
    QString title;
    QString desc; // description
    std::optional<qint64> weigh;
    std::optional<qint64> status;
    QString createTime;
    QString updateTime;
    QString icon;
    QString detailIcon;
    std::optional<qint64> isSystem; // 1 for a category of the service
    std::optional<qint64> userId;

    static Result<Category> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
