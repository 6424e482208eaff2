#include "multipart_form_parser.h"

namespace {
QByteArray boundaryOf(const QByteArray &contentType) {
    const int at = contentType.indexOf("boundary=");
    if (at < 0)
        return {};
    QByteArray boundary = contentType.mid(at + 9);
    const int end = boundary.indexOf(';');
    if (end >= 0)
        boundary.truncate(end);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    return boundary;
}

// The value of key="…" in a Content-Disposition header, without its quotes.
QByteArray quotedParameter(const QByteArray &header, const QByteArray &key) {
    const QByteArray needle = "; " + key + "=\"";
    const int at = header.indexOf(needle);
    if (at < 0)
        return {};
    const int start = at + needle.size();
    const int end = header.indexOf('"', start);
    return end < 0 ? QByteArray() : header.mid(start, end - start);
}

bool parsePart(const QByteArray &part, MultipartField *field) {
    const int split = part.indexOf("\r\n\r\n");
    if (split < 0)
        return false;
    const QList<QByteArray> headers = part.left(split).split('\n');
    for (const QByteArray &line : headers) {
        const QByteArray header = line.trimmed();
        if (!header.toLower().startsWith("content-disposition:"))
            continue;
        field->name = QString::fromUtf8(quotedParameter(header, "name"));
        field->isFile = header.contains("; filename=\"");
        field->fileName = MultipartFormParser::decodeFileName(quotedParameter(header, "filename"));
    }
    field->body = part.mid(split + 4);
    return !field->name.isEmpty();
}
} // namespace

QString MultipartFormParser::decodeFileName(const QByteArray &quoted) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(quoted));
}

QList<MultipartField> MultipartFormParser::parse(const QByteArray &contentType,
                                                 const QByteArray &body) {
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty())
        return {};
    const QByteArray delimiter = "--" + boundary;
    QList<MultipartField> fields;
    int position = body.indexOf(delimiter);
    while (position >= 0) {
        const int start = position + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        const int next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            return {};
        MultipartField field;
        if (!parsePart(body.mid(start + 2, next - start - 2), &field))
            return {};
        fields.append(field);
        position = next + 2;
    }
    return fields;
}
