/*
 * Writes JSON text from a list of key and value pairs, so the order of insertion reaches the
 * output. The insert() overloads all store through put(), and toJson() walks the list, leaving
 * plain values to Qt and calling itself for nested ordered objects.
 */
#include "core/json/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// QJsonDocument only writes arrays and objects: wrap a lone value in an array and cut the
// brackets off again, so strings, numbers and nested values get Qt's own escaping.
QByteArray writeValue(const QJsonValue &value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Compact output has one bracket at each end and no spaces around them: 5 becomes "[5]", and
    // dropping the first and last byte gives "5".
    return wrapped.mid(1, wrapped.size() - 2);
}
} // namespace

void OrderedJsonObject::put(const QString &key, Value value) {
    for (auto &entry : entries_) {
        if (entry.first == key) {
            // A replaced value keeps the key's first position: a, b, then a again still writes a
            // before b.
            entry.second = std::move(value);
            return;
        }
    }
    entries_.append({key, std::move(value)});
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QJsonValue &value) {
    put(key, value);
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const OrderedJsonObject &value) {
    put(key, value);
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key,
                                             const QList<OrderedJsonObject> &items) {
    put(key, items);
    return *this;
}

QByteArray OrderedJsonObject::toJson() const {
    QByteArray out = "{";
    bool first = true;
    for (const auto &[key, value] : entries_) {
        if (!first)
            out += ',';
        first = false;
        out += writeValue(key);
        out += ':';
        // A QJsonObject stored as a plain value is written with Qt's sorted keys; only a nested
        // OrderedJsonObject keeps its own order.
        if (const auto *plain = std::get_if<QJsonValue>(&value)) {
            out += writeValue(*plain);
        } else if (const auto *nested = std::get_if<OrderedJsonObject>(&value)) {
            out += nested->toJson();
        } else {
            out += '[';
            const auto &items = std::get<QList<OrderedJsonObject>>(value);
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (i > 0)
                    out += ',';
                out += items.at(i).toJson();
            }
            out += ']';
        }
    }
    out += '}';
    return out;
}

QJsonObject OrderedJsonObject::toJsonObject() const {
    // Going through the text turns nested ordered objects and lists into Qt's own types without a
    // separate conversion.
    return QJsonDocument::fromJson(toJson()).object();
}

QList<QString> OrderedJsonObject::keys() const {
    QList<QString> names;
    for (const auto &entry : entries_)
        names.append(entry.first);
    return names;
}
