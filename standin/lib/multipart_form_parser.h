#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct MultipartField {
    QString name;
    QString fileName; // empty for a plain field
    bool isFile = false;
    QByteArray body;
};

// Reads a multipart/form-data body as the stand-in receives it. File names arrive with '"',
// '%', '\\', CR and LF percent-encoded and are decoded back.
class MultipartFormParser {
public:
    // An empty list when the content type has no boundary or the body is malformed.
    static QList<MultipartField> parse(const QByteArray &contentType, const QByteArray &body);
    static QString decodeFileName(const QByteArray &quoted);
};
