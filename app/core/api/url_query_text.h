#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

using QueryItems = QList<QPair<QString, QString>>;

// Builds a query in which every value is percent-encoded by us. QUrlQuery leaves "+" as it is,
// which a server reads as a space: a Base64 signature or a text with "+" would arrive changed.
QString percentEncodedQuery(const QueryItems &items);

// The address with that query; the encoded form is kept exactly as built.
QUrl urlWithQuery(const QString &base, const QueryItems &items);
