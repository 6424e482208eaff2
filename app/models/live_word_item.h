#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One official speech: a ready-made script the service offers by category.
struct LiveWordItem {
    QString cateText;   // category name for display
    QString statusText; // status for display
    std::optional<qint64> id;
    QString title;
    // The speech in the manuscript format, cleaned like a script's content; never null.
    QString content = QStringLiteral("");
    std::optional<qint64> scannum; // kept by the server, carried
    QString cate;                  // category key
    QString createTime;
    QString updateTime;
    QString deleteTime;
    std::optional<qint64> weigh;
    std::optional<qint64> status;
    QString description;

    static Result<LiveWordItem> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
