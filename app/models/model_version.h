#pragma once

#include "models/android_row.h"

#include <optional>

// The latest installers of every platform; the upgrade check uses the Windows row.
struct ModelVersion {
    std::optional<AndroidRow> androidRow;
    std::optional<AndroidRow> iosRow;
    std::optional<AndroidRow> windowsRow;

    // The Mac row is read (a malformed one fails the reading) and dropped.
    static Result<ModelVersion> fromJson(const QJsonObject &json);
    // Writes androidRow and iosRow, each when present.
    OrderedJsonObject toJson() const;
};
