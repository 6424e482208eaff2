/*
 * Reads typed values out of one JSON object and remembers the first thing that was wrong. The
 * getters look a key up through present(), check its type, and either convert the value or record
 * a fault. After a fault they still return a fallback or an empty value, so a caller can read
 * every field first and ask ok() or finish() once at the end. parseJsonObject() turns raw bytes
 * into an object that such a reader can take.
 */
#include "core/json/json_reader.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {
// Above this bound a double no longer represents every integer exactly.
constexpr double kMaxExactInteger = 9007199254740992.0; // 2^53
}

JsonReader::JsonReader(const QJsonObject &object, QString recordName)
    : object_(object), recordName_(std::move(recordName)) {}

QString JsonReader::typeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("boolean");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("string");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("undefined");
}

std::optional<qint64> JsonReader::integralValue(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound also keeps the cast below within the range of qint64. 3.0 gives 3, while 3.5 gives
    // none.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kMaxExactInteger)
        return std::nullopt;
    return static_cast<qint64>(number);
}

QJsonValue JsonReader::present(const QString &key) const {
    const QJsonValue value = object_.value(key);
    // Turning null into undefined lets the getters cover both cases with a single isUndefined()
    // test.
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

void JsonReader::failWith(const QString &key, const QString &why) {
    // A nested record's error arrives as the reason, so faults read as a path: "A.b[2]: B.id:
    // expected integer, got string". The three-argument arg() fills all places in one pass, so a
    // "%1" inside a key is not replaced again.
    if (error_.isEmpty())
        error_ = QStringLiteral("%1.%2: %3").arg(recordName_, key, why);
}

void JsonReader::mismatch(const QString &key, const char *expected, const QJsonValue &got) {
    failWith(key, QStringLiteral("expected %1, got %2").arg(QLatin1String(expected), typeName(got)));
}

QString JsonReader::text(const QString &key, const QString &fallback) {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return fallback;
    if (!value.isString()) {
        mismatch(key, "string", value);
        return fallback;
    }
    return value.toString();
}

std::optional<qint64> JsonReader::optionalInteger(const QString &key) {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    const auto integral = integralValue(value);
    if (!integral) {
        // A fractional or too large number reports its value, since "got number" would not show
        // what is wrong with it.
        if (value.isDouble())
            failWith(key, QStringLiteral("expected integer, got %1").arg(value.toDouble()));
        else
            mismatch(key, "integer", value);
    }
    return integral;
}

qint64 JsonReader::integer(const QString &key, qint64 fallback) {
    // The fallback also stands in after a wrong type; only ok() tells that apart from an absent
    // key.
    return optionalInteger(key).value_or(fallback);
}

std::optional<double> JsonReader::optionalReal(const QString &key) {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble()) {
        mismatch(key, "number", value);
        return std::nullopt;
    }
    return value.toDouble();
}

double JsonReader::real(const QString &key, double fallback) {
    return optionalReal(key).value_or(fallback);
}

double JsonReader::requiredReal(const QString &key) {
    const std::optional<double> number = optionalReal(key);
    // optionalReal() has already recorded a wrong type, so only an absent or null key is left to
    // report here. The raw value is passed instead of present(), so the text can say "null" or
    // "undefined".
    if (!number && ok())
        mismatch(key, "number", object_.value(key));
    return number.value_or(0);
}

bool JsonReader::boolean(const QString &key, bool fallback) {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool()) {
        mismatch(key, "boolean", value);
        return fallback;
    }
    return value.toBool();
}

std::optional<QJsonObject> JsonReader::object(const QString &key) {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject()) {
        mismatch(key, "object", value);
        return std::nullopt;
    }
    return value.toObject();
}

QJsonArray JsonReader::array(const QString &key) {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return {};
    if (!value.isArray()) {
        mismatch(key, "array", value);
        return {};
    }
    return value.toArray();
}

QList<QString> JsonReader::textList(const QString &key) {
    QList<QString> texts;
    const QJsonArray values = array(key);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!values.at(i).isString()) {
            mismatch(QStringLiteral("%1[%2]").arg(key).arg(i), "string", values.at(i));
            // One item that is not a string drops the whole list, and the fault names its
            // position, such as "tags[1]".
            return {};
        }
        texts.append(values.at(i).toString());
    }
    return texts;
}

Result<QJsonObject> parseJsonObject(const QByteArray &bytes) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("invalid JSON at offset %1: %2")
                        .arg(parseError.offset)
                        .arg(parseError.errorString()));
    // A top-level array parses without an error, so it has to be turned away separately.
    if (!document.isObject())
        return fail(QStringLiteral("expected a JSON object"));
    return document.object();
}
