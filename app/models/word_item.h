#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One of the user's scripts as the service sends it.
struct WordItem {
    std::optional<qint64> id;
    QString title;
    // The script in the manuscript format, cleaned of characters outside the basic plane on
    // arrival; never null (an absent content reads as the empty text).
    QString content = QStringLiteral("");
    std::optional<qint64> userId;
    std::optional<qint64> folderId;
    std::optional<qint64> weigh;
    std::optional<qint64> status;
    QString createTime;
    QString updateTime;
    QString deleteTime;
    QString description;
    QString folderTitle;
    // Remembered read position: an index into the script's plain text in UTF-16 units.
    std::optional<qint64> lastPosition;
    // Kind number (2: a text pushed by the companion phone); read only, never written back.
    std::optional<qint64> type;
    std::optional<qint64> isTop; // 1 when pinned to the top of the list

    static Result<WordItem> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
