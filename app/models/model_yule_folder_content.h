#pragma once

#include "models/content_item.h"

#include <QList>

#include <optional>

// A page of a category's lines; also the reply with the user's own lines of a category.
struct ModelYuleFolderContent {
    std::optional<QList<ContentItem>> list; // only when the reply has the key
    std::optional<qint64> isSystem;         // whether the category is the service's
    std::optional<qint64> systemPop;        // carried
    std::optional<qint64> userPop;          // carried

    static Result<ModelYuleFolderContent> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
