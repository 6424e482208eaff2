#pragma once

#include <QByteArray>
#include <QVariantMap>

// Writes GET parameters the way the service reads them: integers as integers, never in
// exponent form ("1e+06"); fractions in plain decimal; every reserved character, '+'
// included, percent-encoded; a null value leaves its key out ("not given").
class QueryEncoding {
public:
    static QByteArray encode(const QVariantMap &parameters);
    static QByteArray encodeValue(const QVariant &value);
};
