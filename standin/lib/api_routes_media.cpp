// Pictures for the image loader and the course clips.
#include "api_server.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QtEndian>

namespace {
// Bitwise CRC-32 as PNG uses it: start from all ones, shift right, invert at the end. The term 0u
// - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
// applied without a branch.
quint32 crc32(const QByteArray &bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended and flip the upper 24 bits too.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length field counts the data alone, while the CRC covers type and data. Both are big-endian,
// and type must be exactly four bytes.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data) {
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(type + data), crc.data());
    return chunk + crc;
}

// A PNG whose header claims 30,000 x 30,000 pixels (3.6 GB once decoded); the file is tiny.
QByteArray hugePngHeader() {
    // Width, height, depth and colour type are filled in below; the last three bytes stay zero.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(30000), header.data());
    qToBigEndian(quint32(30000), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    // The lengths are passed explicitly because the IDAT bytes contain zeros, at which a plain C
    // string would end.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           pngChunk("IEND", {});
}

QByteArray goodPng() {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(0x24, 0x93, 0x93));
    QPainter painter(&image);
    painter.fillRect(16, 16, 32, 32, Qt::white);
    // Painting has to be finished before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// "bytes=a-" or "bytes=a-b"; false when there is no usable range.
bool parseRange(const QByteArray &header, qint64 size, qint64 *from, qint64 *to) {
    // Only a single range with a start matches. "bytes=-500" and "bytes=0-1,5-6" do not, and the
    // caller then sends the whole clip.
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch())
        return false;
    *from = match.captured(1).toLongLong();
    *to = match.captured(2).isEmpty() ? size - 1 : qMin(size - 1, match.captured(2).toLongLong());
    // With size 1000, "200-" gives 200 to 999 and "900-5000" is cut to 900 to 999. "1000-" gives
    // 1000 to 999 and is refused, as is any range of an empty file.
    return *from <= *to;
}
} // namespace

void StandinApiServer::setCourseShape(StandinCourseShape shape) {
    courseShape_ = shape;
}

void StandinApiServer::installMediaRoutes() {
    http_.route(QStringLiteral("/images/<arg>"), QHttpServerRequest::Method::Get,
                [this](const QString &name, const QHttpServerRequest &request) {
                    record(request);
                    if (name == QStringLiteral("good.png"))
                        return QHttpServerResponse("image/png", goodPng());
                    if (name == QStringLiteral("broken.png"))
                        return QHttpServerResponse("image/png", goodPng().left(60));
                    if (name == QStringLiteral("huge.png"))
                        return QHttpServerResponse("image/png", hugePngHeader());
                    if (name == QStringLiteral("not-image.png"))
                        return QHttpServerResponse("image/png",
                                                   QByteArray("<html>not a picture</html>"));
                    return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
                });
    // Course clips and the customer-service picture (made by the build or by the tests); Range
    // requests are answered as players send them.
    http_.route(
        QStringLiteral("/media/<arg>"), QHttpServerRequest::Method::Get,
        [this](const QString &name, const QHttpServerRequest &request) {
            record(request);
            static const QRegularExpression safeName(
                QStringLiteral("^[A-Za-z0-9_-]+\\.[A-Za-z0-9]+$"));
            QFile file(QDir(mediaDir_).filePath(name));
            if (mediaDir_.isEmpty() || !safeName.match(name).hasMatch() ||
                !file.open(QIODevice::ReadOnly))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            const QByteArray body = file.readAll();
            const QByteArray type =
                name.endsWith(QStringLiteral(".png")) ? "image/png" : "video/mp4";
            qint64 from = 0;
            qint64 to = body.size() - 1;
            if (!parseRange(request.value("Range"), body.size(), &from, &to)) {
                QHttpServerResponse response(type, body);
                response.setHeader("Accept-Ranges", "bytes");
                return response;
            }
            QHttpServerResponse response(type, body.mid(from, to - from + 1),
                                         QHttpServerResponder::StatusCode::PartialContent);
            response.setHeader("Accept-Ranges", "bytes");
            response.setHeader(
                "Content-Range",
                QStringLiteral("bytes %1-%2/%3").arg(from).arg(to).arg(body.size()).toLatin1());
            return response;
        });
}
