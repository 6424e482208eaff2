/*
 * Turns messages into length-prefixed frames for a byte stream and back, and holds two
 * conversions: values to bounded JSON text, and PCM bytes to float samples. encode and
 * Reader::next must agree on the header and on the QDataStream version, so a change to one needs
 * the same change in the other.
 */
#include "services/sherpa_asr_messages.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtEndian>

namespace SherpaAsrMessages {

QByteArray encode(const QVariant &message) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << message;
    // The length counts the body only: a body of 300 bytes gets the header 00 00 01 2C.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

std::optional<QVariant> Reader::next() {
    if (failed_ || buffer_.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData());
    // Tested before waiting for the body, so a corrupt length cannot make the buffer fill up
    // towards it. After such a header no later frame boundary is known, which is why the failure
    // is permanent.
    if (length > quint32(kMaxFrameBytes)) {
        failed_ = true;
        return std::nullopt;
    }
    // Nothing is consumed yet; the next call reads the same header again.
    if (buffer_.size() < qsizetype(4 + length))
        return std::nullopt;
    const QByteArray body = buffer_.mid(4, length);
    buffer_.remove(0, 4 + length);
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_4);
    QVariant message;
    in >> message;
    if (in.status() != QDataStream::Ok) {
        failed_ = true;
        return std::nullopt;
    }
    return message;
}

} // namespace SherpaAsrMessages

QString _truncateJson(const QVariant &value) {
    constexpr int kLimit = 4000;
    QString text;
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (value.isNull() || json.isNull()) {
        text = QStringLiteral("null");
    } else if (json.isUndefined()) {
        text = value.toString();
    } else {
        // A one-element array writes any JSON value; its brackets are then dropped.
        const QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
        text = QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }
    if (text.size() <= kLimit)
        return text;
    return text.left(kLimit) + QStringLiteral("...[truncated:%1]").arg(text.size());
}

std::vector<float> _pcmInt16LeToFloat32(const QByteArray &bytes) {
    const qsizetype count = bytes.size() / 2;
    std::vector<float> samples(static_cast<size_t>(count));
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
    for (qsizetype i = 0; i < count; ++i)
        samples[size_t(i)] = float(qFromLittleEndian<qint16>(data + 2 * i)) / 32768.0f;
    return samples;
}
