#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// The messages between the UI side and the recogniser worker process. Each message is a
// QVariant (after the worker's first message, a list whose first element is a text tag)
// serialised with QDataStream behind a 4-byte big-endian length, so both sides only ever copy
// values and share nothing.
namespace SherpaAsrMessages {

constexpr int kMaxFrameBytes = 64 * 1024 * 1024;

QByteArray encode(const QVariant &message);

// Collects bytes as they arrive and hands out whole messages.
class Reader {
public:
    void append(const QByteArray &bytes) { buffer_.append(bytes); }
    // The next whole message, or none until more bytes arrive. A frame that cannot be a
    // message (over-long or undecodable) makes the reader fail for good.
    std::optional<QVariant> next();
    bool failed() const { return failed_; }

private:
    QByteArray buffer_;
    bool failed_ = false;
};

} // namespace SherpaAsrMessages

// The value's JSON text (its plain text form when it cannot be written as JSON, "null" for
// none), cut to 4000 characters followed by "...[truncated:<full length>]".
QString _truncateJson(const QVariant &value);

// Signed 16-bit little-endian samples scaled into -1..1; a trailing odd byte is no sample.
std::vector<float> _pcmInt16LeToFloat32(const QByteArray &bytes);
