// The interaction event-stream reader (line reader and event parser) on arbitrary bytes, cut
// into network chunks at arbitrary places. Property: however the body is cut, the events are
// those of the body read in one piece, and the strict (chat bot) reading of its lines fails or
// succeeds alike with the same lines.
//
// Input: one byte n (taken modulo 16), then n bytes, each the length of the next chunk, then
// the body; what is left after the last given chunk is the last chunk.
#include "core/api/interaction_sse_parser.h"
#include "core/api/sse_line_reader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kMaxCuts = 16;

struct Chunks {
    QByteArray body;
    QList<qsizetype> lengths; // of the chunks before the last
};

Chunks chunksOf(const uint8_t *data, size_t size) {
    Chunks chunks;
    if (size == 0)
        return chunks;
    const size_t count = qMin<size_t>(data[0] % kMaxCuts, size - 1);
    for (size_t i = 0; i < count; ++i)
        chunks.lengths.append(data[1 + i]);
    chunks.body =
        QByteArray(reinterpret_cast<const char *>(data) + 1 + count, qsizetype(size - 1 - count));
    return chunks;
}

QList<QByteArray> split(const QByteArray &body, const QList<qsizetype> &lengths) {
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (qsizetype length : lengths) {
        const qsizetype take = qMin(length, body.size() - from);
        pieces.append(body.mid(from, take));
        from += take;
    }
    pieces.append(body.mid(from));
    return pieces;
}

QList<QByteArray> oneBytePieces(const QByteArray &body) {
    QList<QByteArray> pieces;
    for (char byte : body)
        pieces.append(QByteArray(1, byte));
    return pieces;
}

// What the callbacks saw, in order, as the interaction client would have seen it.
QStringList events(const QList<QByteArray> &pieces) {
    QObject context;
    QStringList seen;
    InteractionSseCallbacks callbacks;
    callbacks.context = &context;
    callbacks.onDone = [&seen] { seen << QStringLiteral("done"); };
    callbacks.onError = [&seen](const QString &t) { seen << QStringLiteral("error:") + t; };
    callbacks.onMessage = [&seen](const QString &t) { seen << QStringLiteral("message:") + t; };
    callbacks.onStart = [&seen](const QString &t) { seen << QStringLiteral("start:") + t; };
    InteractionSseParser parser(callbacks);
    SseLineReader reader;
    for (const QByteArray &piece : pieces) {
        const Result<QStringList> lines = reader.feed(piece);
        if (!lines.ok())
            return seen << QStringLiteral("failed:") + lines.error();
        for (const QString &line : lines.value())
            if (parser.takeLine(line))
                return seen << QStringLiteral("<done>");
    }
    const Result<QStringList> last = reader.finish();
    if (!last.ok())
        return seen << QStringLiteral("failed:") + last.error();
    for (const QString &line : last.value())
        if (parser.takeLine(line))
            return seen << QStringLiteral("<done>");
    return seen;
}

// The lines of a strict reading, or the failure that ended it.
QStringList strictLines(const QList<QByteArray> &pieces) {
    SseLineReader reader(SseLineReader::Utf8Errors::Fail);
    QStringList all;
    for (const QByteArray &piece : pieces) {
        const Result<QStringList> lines = reader.feed(piece);
        if (!lines.ok())
            return {QStringLiteral("failed")}; // lines before the failure are not compared
        all += lines.value();
    }
    const Result<QStringList> last = reader.finish();
    if (!last.ok())
        return {QStringLiteral("failed")};
    return all + last.value();
}

void require(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const Chunks chunks = chunksOf(data, size);
    const QList<QByteArray> whole{chunks.body};
    const QList<QByteArray> cut = split(chunks.body, chunks.lengths);
    const QStringList expected = events(whole);
    require(events(cut) == expected);
    const QStringList expectedLines = strictLines(whole);
    require(strictLines(cut) == expectedLines);
    if (chunks.body.size() <= 512) { // every byte its own chunk: the hardest split
        const QList<QByteArray> bytes = oneBytePieces(chunks.body);
        require(events(bytes) == expected);
        require(strictLines(bytes) == expectedLines);
    }
    return 0;
}
