#pragma once

#include "core/async/result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Reads one JSON object strictly: each key has one JSON type; absent or null gives the empty
// value or the stated default; any other type makes the whole reading fail. The first fault is
// kept and names the record and the key, so the log says exactly what the server sent wrong.
class JsonReader {
public:
    JsonReader(const QJsonObject &object, QString recordName);

    QString text(const QString &key, const QString &fallback = {});
    qint64 integer(const QString &key, qint64 fallback = 0);
    std::optional<qint64> optionalInteger(const QString &key);
    double real(const QString &key, double fallback = 0);
    // A number that must be there: absent or null fails like a wrong type.
    double requiredReal(const QString &key);
    std::optional<double> optionalReal(const QString &key);
    bool boolean(const QString &key, bool fallback = false);
    std::optional<QJsonObject> object(const QString &key);
    QJsonArray array(const QString &key);
    QList<QString> textList(const QString &key);

    // A nested record read by T::fromJson(QJsonObject) -> Result<T>; absent or null gives none.
    template <typename T> std::optional<T> record(const QString &key) {
        const auto nested = object(key);
        if (!nested)
            return std::nullopt;
        Result<T> result = T::fromJson(*nested);
        if (!result.ok()) {
            failWith(key, result.error());
            return std::nullopt;
        }
        return std::move(result).value();
    }

    // A list of records; absent or null gives an empty list; one bad item fails the reading.
    template <typename T> QList<T> recordList(const QString &key) {
        QList<T> items;
        const QJsonArray values = array(key);
        for (qsizetype i = 0; i < values.size() && ok(); ++i) {
            if (!values.at(i).isObject()) {
                failWith(QStringLiteral("%1[%2]").arg(key).arg(i),
                         QStringLiteral("expected object, got %1").arg(typeName(values.at(i))));
                break;
            }
            Result<T> item = T::fromJson(values.at(i).toObject());
            if (!item.ok()) {
                failWith(QStringLiteral("%1[%2]").arg(key).arg(i), item.error());
                break;
            }
            items.append(std::move(item).value());
        }
        return items;
    }

    // Like recordList, but absent or null gives no list at all, told apart from an empty one.
    template <typename T> std::optional<QList<T>> optionalRecordList(const QString &key) {
        if (present(key).isUndefined())
            return std::nullopt;
        QList<T> items = recordList<T>(key);
        if (!ok())
            return std::nullopt;
        return items;
    }

    bool ok() const { return error_.isEmpty(); }
    const QString &error() const { return error_; }

    template <typename T> Result<T> finish(T value) const {
        if (!ok())
            return Result<T>::failure(error_);
        return value;
    }

    static QString typeName(const QJsonValue &value);
    // A JSON number counts as an integer when its value is integral and fits in 53 bits.
    static std::optional<qint64> integralValue(const QJsonValue &value);

private:
    // The value under key, or undefined when it is absent or null.
    QJsonValue present(const QString &key) const;
    void mismatch(const QString &key, const char *expected, const QJsonValue &got);
    void failWith(const QString &key, const QString &why);

    const QJsonObject object_;
    const QString recordName_;
    QString error_;
};

// Parses a whole reply body as a JSON object; a parse error or another top-level type fails.
Result<QJsonObject> parseJsonObject(const QByteArray &bytes);
