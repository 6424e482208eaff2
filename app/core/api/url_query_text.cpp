/*
 * Encodes key and value separately, then adds the separators, so "q" with "a+b&c" becomes
 * "q=a%2Bb%26c". Strict mode makes QUrl take that text without correcting it.
 */
#include "core/api/url_query_text.h"

QString percentEncodedQuery(const QueryItems &items) {
    QStringList parts;
    parts.reserve(items.size());
    for (const auto &[key, value] : items)
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' +
                                         QUrl::toPercentEncoding(value)));
    return parts.join(QLatin1Char('&'));
}

QUrl urlWithQuery(const QString &base, const QueryItems &items) {
    QUrl url(base);
    url.setQuery(percentEncodedQuery(items), QUrl::StrictMode);
    return url;
}
