#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One course video of the tutorials screen.
struct LiveLessonItem {
    QString statusText; // status as the service words it
    std::optional<qint64> id;
    QString title;
    QString poseterUrl;            // poster picture address; the service spells the key so
    std::optional<qint64> scannum; // view count
    QString times;                 // duration as the service words it
    QString videoUrl;
    QString cate;
    std::optional<qint64> weigh;
    std::optional<qint64> status;
    QString createTime;
    QString updateTime;
    QString deleteTime;

    static Result<LiveLessonItem> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
