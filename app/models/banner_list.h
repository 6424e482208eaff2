#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One banner of the home index. The desktop program shows no banners; they are carried.
struct BannerList {
    QString jumpTypeText;
    QString statusText;
    std::optional<qint64> id;
    QString title;
    QString imgurl; // picture address
    QString jumpType;
    QString jumpUrl;
    QString createTime;
    QString updateTime;
    std::optional<qint64> weigh;
    std::optional<qint64> status;
    QString deleteTime;

    static Result<BannerList> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
