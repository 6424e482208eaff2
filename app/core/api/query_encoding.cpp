/*
 * Builds a percent-encoded query string from a map, in the map's key order, with numbers written
 * out in plain digits.
 */
#include "core/api/query_encoding.h"

#include <QUrl>

#include <cmath>

namespace {
QString numberText(double value) {
    // Below 9.0e15, under 2^53, a double holds whole numbers exactly, so 1000000.0 gives
    // "1000000".
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 6);
    // 2.5 comes as "2.500000" and ends as "2.5". The point stops the loop, so zeros before it
    // survive: 0.0000001 goes from "0.000000" to "0." and then "0".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
} // namespace

QByteArray QueryEncoding::encodeValue(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QUrl::toPercentEncoding(numberText(value.toDouble()));
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    default:
        return QUrl::toPercentEncoding(value.toString());
    }
}

QByteArray QueryEncoding::encode(const QVariantMap &parameters) {
    QByteArrayList pairs;
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        if (it.value().isNull() || !it.value().isValid())
            continue;
        pairs.append(QUrl::toPercentEncoding(it.key()) + '=' + encodeValue(it.value()));
    }
    return pairs.join('&');
}
