#include "core/api/utf8_stream_decoder.h"

#include <QStringDecoder>

namespace {
bool isContinuation(char byte) {
    return (uchar(byte) & 0xC0) == 0x80;
}

// Bytes a sequence with this lead byte spans; 1 for a byte that starts nothing longer.
qsizetype sequenceLength(char byte) {
    const uchar lead = uchar(byte);
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Where the bytes end in a sequence that the next piece may still complete: a lead byte
// among the last three followed only by continuation bytes, fewer than it needs.
qsizetype openTailStart(const QByteArray &bytes) {
    const qsizetype end = bytes.size();
    for (qsizetype i = end - 1; i >= 0 && i >= end - 3; --i) {
        if (isContinuation(bytes.at(i)))
            continue;
        return sequenceLength(bytes.at(i)) > end - i ? i : end;
    }
    return end;
}
} // namespace

QString Utf8StreamDecoder::feed(const QByteArray &bytes) {
    QByteArray pending = tail_ + bytes;
    const qsizetype cut = openTailStart(pending);
    tail_ = pending.mid(cut);
    pending.truncate(cut);
    return decode(pending);
}

QString Utf8StreamDecoder::finish() {
    return decode(std::exchange(tail_, QByteArray()));
}

QString Utf8StreamDecoder::decode(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    // Stateless: nothing is carried between calls but our own tail. ConvertInitialBom keeps a
    // mark inside the stream as text; only the stream's first one is dropped below.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    hasError_ = hasError_ || decoder.hasError();
    if (std::exchange(atStart_, false) && text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    return text;
}
