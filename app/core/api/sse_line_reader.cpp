/*
 * Decodes each chunk, cuts it at line breaks and keeps the unfinished tail in a buffer that the
 * next chunk extends. Two things cross from one feed to the next besides the decoder's state: that
 * tail, and whether the last character seen was a "\r". finish() belongs after the last feed and
 * empties the buffer.
 */
#include "core/api/sse_line_reader.h"

namespace {
Failure tooLong(qsizetype limit) {
    return fail(QStringLiteral("SSE 行超过 %1 个字符").arg(limit));
}
} // namespace

SseLineReader::SseLineReader(Utf8Errors mode, qsizetype maxLineLength)
    : decoder_(QStringDecoder::Utf8)
    , mode_(mode)
    , maxLineLength_(maxLineLength) {}

Result<QStringList> SseLineReader::feed(const QByteArray &bytes) {
    const QString text = decoder_.decode(bytes);
    if (mode_ == Utf8Errors::Fail && decoder_.hasError())
        return fail(QStringLiteral("UTF-8 解码失败"));
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        // The "\n" of a "\r\n" must not yield an extra empty line, even when a chunk ends between
        // the two. "a\r" gives "a" and sets the flag; then "\nb" has its "\n" at i == start == 0,
        // so it is skipped and "b" waits.
        const bool lineFeedOfCrLf = skipLineFeed_ && c == QLatin1Char('\n') && i == start;
        skipLineFeed_ = c == QLatin1Char('\r');
        if (!lineFeedOfCrLf) {
            partial_.append(QStringView(text).mid(start, i - start));
            if (partial_.size() > maxLineLength_)
                return tooLong(maxLineLength_);
            lines.append(partial_);
            partial_.clear();
        }
        start = i + 1;
    }
    // Text after the last break means no "\r" is pending. With no such text the flag stays as it
    // is, for a "\n" that may open the next chunk.
    if (start < text.size()) {
        skipLineFeed_ = false;
        partial_.append(QStringView(text).mid(start));
    }
    if (partial_.size() > maxLineLength_)
        return tooLong(maxLineLength_);
    return lines;
}

QStringList SseLineReader::finish() {
    if (partial_.isEmpty())
        return {};
    QStringList last{partial_};
    partial_.clear();
    return last;
}
