#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

// The dictation service's configuration as the server sends it, still enciphered (the
// dictation client deciphers it). Secrets: never log these values.
struct AsrConfig {
    QString apiKey;
    QString apiSecret;
    QString url;
    QString host;
    QString appid;

    // Never fails: each value is taken as text whatever JSON type it has (a number becomes
    // its decimal text); absent or null stays empty.
    static Result<AsrConfig> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
