/*
 * Reads four platform rows of one shared type, keeps three and writes two. A round trip therefore
 * loses the Windows row.
 */
#include "models/model_version.h"

#include "core/json/json_reader.h"

Result<ModelVersion> ModelVersion::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelVersion"));
    ModelVersion version;
    version.androidRow = in.record<AndroidRow>(QStringLiteral("androidRow"));
    version.iosRow = in.record<AndroidRow>(QStringLiteral("iosRow"));
    version.windowsRow = in.record<AndroidRow>(QStringLiteral("windowsRow"));
    // Called only for its effect on the reader: finish() can then report a malformed row, which
    // would pass unnoticed without this call.
    in.record<AndroidRow>(QStringLiteral("macRow"));
    return in.finish(std::move(version));
}

OrderedJsonObject ModelVersion::toJson() const {
    OrderedJsonObject out;
    if (androidRow)
        out.insert(QStringLiteral("androidRow"), androidRow->toJson());
    if (iosRow)
        out.insert(QStringLiteral("iosRow"), iosRow->toJson());
    return out;
}
