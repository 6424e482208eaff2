#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <variant>

// A JSON object that keeps its keys in insertion order when written. QJsonObject sorts its
// keys, which breaks records whose key order is fixed (stored settings, wire messages).
class OrderedJsonObject {
public:
    OrderedJsonObject &insert(const QString &key, const QJsonValue &value);
    OrderedJsonObject &insert(const QString &key, const OrderedJsonObject &value);
    // A list of records, each written with its own key order.
    OrderedJsonObject &insert(const QString &key, const QList<OrderedJsonObject> &items);

    QByteArray toJson() const; // compact
    QJsonObject toJsonObject() const;
    // Lets a record's ordered map stand where a plain object is wanted (the order is lost there).
    operator QJsonObject() const { return toJsonObject(); }
    QList<QString> keys() const;

private:
    using Value = std::variant<QJsonValue, OrderedJsonObject, QList<OrderedJsonObject>>;
    void put(const QString &key, Value value);
    QList<std::pair<QString, Value>> entries_;
};
