/*
 * Decodes bytes to text and cuts it at line breaks, keeping the unfinished line in partial_
 * between calls. Call feed() for each chunk in order, then finish() once for what is left.
 */
#include "core/api/sse_line_reader.h"

namespace {
Failure tooLong(qsizetype limit) {
    return fail(QStringLiteral("SSE 行超过 %1 个字符").arg(limit));
}
Failure malformed() {
    return fail(QStringLiteral("UTF-8 解码失败"));
}
} // namespace

SseLineReader::SseLineReader(Utf8Errors mode, qsizetype maxLineLength)
    : mode_(mode)
    , maxLineLength_(maxLineLength) {}

Result<QStringList> SseLineReader::feed(const QByteArray &bytes) {
    const QString text = decoder_.feed(bytes);
    if (failsOnErrors())
        return malformed();
    return take(text);
}

Result<QStringList> SseLineReader::take(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        // Drops the "\n" of a "\r\n", even when split: "a\r" yields "a", and a next chunk "\nb"
        // starts with a break that adds no empty line. In "\rb\n" the "\n" is not at start, so it
        // ends "b".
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
    if (start < text.size()) {
        // Text after the "\r" means a later "\n" is a break of its own. Otherwise the chunks
        // "a\r", "b", "\n" would lose the end of "b".
        skipLineFeed_ = false;
        partial_.append(QStringView(text).mid(start));
    }
    // Checks the unfinished line as well, or one without a break could grow over many chunks. A
    // line of exactly the limit passes.
    if (partial_.size() > maxLineLength_)
        return tooLong(maxLineLength_);
    return lines;
}

Result<QStringList> SseLineReader::finish() {
    const QString rest = decoder_.finish();
    if (failsOnErrors())
        return malformed();
    Result<QStringList> lines = take(rest);
    if (!lines.ok())
        return lines;
    QStringList all = lines.value();
    // Empty after a final line break, so "a\n" adds no extra line here.
    if (!partial_.isEmpty())
        all.append(std::exchange(partial_, QString()));
    return all;
}
