#pragma once

#include "models/category.h"

// One line of a category: a ready-made sentence the streamer reads to the audience. Also the
// argument of the interaction board route.
struct ContentItem {
    std::optional<qint64> id;
    std::optional<qint64> categoryId;
    QString search; // the search words attached to the line
    std::optional<qint64> weigh;
    std::optional<qint64> status;
    QString createTime;
    QString updateTime;
    QString content;              // the line's text
    std::optional<qint64> userId; // owner of the user's own lines
    std::optional<Category> category;

    static Result<ContentItem> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
