#include "core/json/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// QJsonDocument only writes arrays and objects: wrap a lone value in an array and cut the
// brackets off again, so strings, numbers and nested values get Qt's own escaping.
QByteArray writeValue(const QJsonValue &value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}
} // namespace

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QJsonValue &value) {
    for (auto &entry : entries_) {
        if (entry.first == key) {
            entry.second = value;
            return *this;
        }
    }
    entries_.append({key, value});
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const OrderedJsonObject &value) {
    for (auto &entry : entries_) {
        if (entry.first == key) {
            entry.second = value;
            return *this;
        }
    }
    entries_.append({key, value});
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
        if (const auto *plain = std::get_if<QJsonValue>(&value))
            out += writeValue(*plain);
        else
            out += std::get<OrderedJsonObject>(value).toJson();
    }
    out += '}';
    return out;
}

QJsonObject OrderedJsonObject::toJsonObject() const {
    return QJsonDocument::fromJson(toJson()).object();
}

QList<QString> OrderedJsonObject::keys() const {
    QList<QString> names;
    for (const auto &entry : entries_)
        names.append(entry.first);
    return names;
}
