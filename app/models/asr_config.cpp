/*
 * Reads the speech service's settings from JSON leniently, turning each value into text whatever
 * its type, and writes them back through the same key table.
 */
#include "models/asr_config.h"

#include "models/record_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace {
// Each member listed here must be a QString, because fromJson takes the member pointer out as that
// type and std::get fails on any other.
const RecordField<AsrConfig> kFields[] = {
    {"apiKey", &AsrConfig::apiKey}, {"apiSecret", &AsrConfig::apiSecret}, {"url", &AsrConfig::url},
    {"host", &AsrConfig::host},     {"appid", &AsrConfig::appid},
};

QString anyAsText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // An app id sent as 12345678 must read "12345678", not "1.23457e+07".
        if (const auto integral = JsonReader::integralValue(value))
            return QString::number(*integral);
        // The shortest text that reads back as the same number, so 1.5 becomes "1.5" with no extra
        // digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and missing values become an empty string.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}
} // namespace

Result<AsrConfig> AsrConfig::fromJson(const QJsonObject &json) {
    AsrConfig config;
    // A key absent from the object yields an undefined value and so an empty field. No input makes
    // this function return an error, so callers have to check for empty settings themselves.
    for (const RecordField<AsrConfig> &field : kFields)
        config.*std::get<QString AsrConfig::*>(field.member) =
            anyAsText(json.value(QString::fromLatin1(field.key)));
    return config;
}

OrderedJsonObject AsrConfig::toJson() const {
    OrderedJsonObject out;
    record_fields::write<AsrConfig>(out, *this, kFields);
    return out;
}
