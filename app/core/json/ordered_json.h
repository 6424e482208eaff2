#pragma once

#include <QByteArray>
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

    QByteArray toJson() const; // compact
    QJsonObject toJsonObject() const;
    QList<QString> keys() const;

private:
    using Value = std::variant<QJsonValue, OrderedJsonObject>;
    QList<std::pair<QString, Value>> entries_;
};
