#pragma once

#include "core/json/json_reader.h"
#include "core/json/ordered_json.h"

#include <QString>

#include <optional>
#include <span>
#include <variant>

// The service's records are flat lists of keys, each with one JSON type. A record describes
// its keys once, in the order its map is written, and reading and writing both walk that list,
// so the two can never disagree about a key's name, type or place.
//
// Members: QString for text (a null QString is an absent value and is written as null),
// std::optional<qint64> for integers and std::optional<double> for numbers.
template <typename R> struct RecordField {
    const char *key;
    std::variant<QString R::*, std::optional<qint64> R::*, std::optional<double> R::*> member;
};

namespace record_fields {

inline QJsonValue textValue(const QString &text) {
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

inline QJsonValue integerValue(const std::optional<qint64> &number) {
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue realValue(const std::optional<double> &number) {
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

template <typename R> void read(JsonReader &in, R &record, std::span<const RecordField<R>> fields) {
    for (const RecordField<R> &field : fields) {
        const QString key = QString::fromLatin1(field.key);
        if (const auto text = std::get_if<QString R::*>(&field.member))
            record.*(*text) = in.text(key);
        else if (const auto integer = std::get_if<std::optional<qint64> R::*>(&field.member))
            record.*(*integer) = in.optionalInteger(key);
        else
            record.*std::get<std::optional<double> R::*>(field.member) = in.optionalReal(key);
    }
}

template <typename R>
void write(OrderedJsonObject &out, const R &record, std::span<const RecordField<R>> fields) {
    for (const RecordField<R> &field : fields) {
        const QString key = QString::fromLatin1(field.key);
        if (const auto text = std::get_if<QString R::*>(&field.member))
            out.insert(key, textValue(record.*(*text)));
        else if (const auto integer = std::get_if<std::optional<qint64> R::*>(&field.member))
            out.insert(key, integerValue(record.*(*integer)));
        else
            out.insert(key, realValue(record.*std::get<std::optional<double> R::*>(field.member)));
    }
}

template <typename T> QList<OrderedJsonObject> writeList(const QList<T> &items) {
    QList<OrderedJsonObject> maps;
    maps.reserve(items.size());
    for (const T &item : items)
        maps.append(item.toJson());
    return maps;
}

} // namespace record_fields
