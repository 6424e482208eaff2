#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One category of interaction lines, as the category lists give it.
struct FolderItem {
    std::optional<qint64> id;
    QString title;
    std::optional<qint64> weigh;
    QString icon;       // address of the category's button picture
    QString detailIcon; // address of its second picture
    // 1 for a category of the service, whose lines the service generates; other values for
    // the user's own categories.
    std::optional<qint64> isSystem;

    static Result<FolderItem> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
