/*
 * Writes test pictures to disk and hands back the given path, so a call can be nested in another.
 * Printed text is painted onto a QImage and encoded by Qt, while a picture that only claims a size
 * is assembled chunk by chunk, which costs no pixel memory however large the claim.
 */
#include "image_fixtures.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QtEndian>

namespace {
quint32 crc32(const QByteArray &data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // reflected CRC-32 polynomial is mixed in only when the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const QByteArray &type, const QByteArray &data) {
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += type + data;
    QByteArray crc(4, '\0');
    // PNG's checksum covers the type and the data but not the length in front of them.
    qToBigEndian(crc32(type + data), crc.data());
    return out + crc;
}
} // namespace

QString ImageFixtures::printedLines(const QString &path, const QStringList &lines) {
    // Each line adds 70 pixels of height: two lines give 200, with baselines at 80 and 150, which
    // leaves 50 below the last one.
    QImage image(720, 60 + 70 * int(lines.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(30, 80 + 70 * i, lines[i]);
    painter.end();
    image.setText(
        QStringLiteral("lines"),
        QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(lines)).toJson(QJsonDocument::Compact)));
    image.save(path, "PNG");
    return path;
}

QString ImageFixtures::claimedSize(const QString &path, quint32 width, quint32 height) {
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // colour type: RGB
    return bytes(path, QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
                           chunk("IDAT", QByteArray::fromHex("789c030000000001")) +
                           chunk("IEND", {}));
}

QString ImageFixtures::bytes(const QString &path, const QByteArray &content) {
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(content);
    return path;
}
