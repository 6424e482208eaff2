#pragma once

#include "core/api/utf8_stream_decoder.h"
#include "core/async/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cuts a streamed body into text lines as the bytes arrive. A line, or a UTF-8 character, may be
// split over network chunks: however the bytes are split, the lines are those of the whole body.
// "\n", "\r\n" and "\r" end a line. A line that grows past the limit fails the stream, so a peer
// that never sends a line break cannot make us buffer without end.
class SseLineReader {
public:
    enum class Utf8Errors { Replace, Fail };
    static constexpr qsizetype kMaxLineLength = 1 << 20;

    explicit SseLineReader(Utf8Errors mode = Utf8Errors::Replace,
                           qsizetype maxLineLength = kMaxLineLength);

    // The lines that these bytes complete, in order.
    Result<QStringList> feed(const QByteArray &bytes);
    // At the end of the stream: the last line when it had no line break (a character cut off
    // at the end included, as a replacement character, or as a failure in Fail mode).
    Result<QStringList> finish();

private:
    Result<QStringList> take(const QString &text);
    bool failsOnErrors() const { return mode_ == Utf8Errors::Fail && decoder_.hasError(); }

    Utf8StreamDecoder decoder_;
    Utf8Errors mode_;
    qsizetype maxLineLength_;
    QString partial_;
    bool skipLineFeed_ = false;
};
