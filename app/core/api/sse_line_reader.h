#pragma once

#include "core/async/result.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// Cuts a streamed body into text lines as the bytes arrive. A line, or a UTF-8 character, may be
// split over network chunks: the decoder keeps its state and the unfinished line waits for the
// rest. "\n", "\r\n" and "\r" end a line. A line that grows past the limit fails the stream, so a
// peer that never sends a line break cannot make us buffer without end.
class SseLineReader {
public:
    enum class Utf8Errors { Replace, Fail };
    static constexpr qsizetype kMaxLineLength = 1 << 20;

    explicit SseLineReader(Utf8Errors mode = Utf8Errors::Replace,
                           qsizetype maxLineLength = kMaxLineLength);

    // The lines that these bytes complete, in order.
    Result<QStringList> feed(const QByteArray &bytes);
    // At the end of the stream: the last line when it had no line break.
    QStringList finish();

private:
    QStringDecoder decoder_;
    Utf8Errors mode_;
    qsizetype maxLineLength_;
    QString partial_;
    bool skipLineFeed_ = false;
};
