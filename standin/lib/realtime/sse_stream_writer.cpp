/*
 * Plays an SseScript onto a TCP socket as a chunked HTTP/1.1 reply, driven by single-shot timers.
 * start schedules writeHead, which schedules writeNext, which reschedules itself until the pieces
 * run out and end applies the ending. Both timed steps first check that the socket is still
 * connected and otherwise let the chain stop. The writer is a child of the socket and is deleted
 * with it.
 */
#include "realtime/sse_stream_writer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <chrono>

// Compact JSON escapes line breaks inside the text, so even a text of several lines stays on one
// data line.
QByteArray SseScript::event(const QByteArray &name, const QString &text) {
    const QByteArray data =
        QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact);
    return "event: " + name + "\ndata: " + data + "\n\n";
}

SseStreamWriter::SseStreamWriter(QTcpSocket *socket, SseScript script,
                                 const QByteArray &contentType)
    : QObject(socket)
    , socket_(socket)
    , script_(std::move(script))
    , contentType_(contentType) {}

void SseStreamWriter::start() {
    QTimer::singleShot(script_.firstByteDelayMs, this, &SseStreamWriter::writeHead);
}

void SseStreamWriter::writeHead() {
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray reason = script_.status == 200 ? "OK" : "Error";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(script_.status) + ' ' + reason + "\r\n";
    head += "Content-Type: " + contentType_ + "\r\n";
    head += "Cache-Control: no-cache\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n";
    socket_->write(head);
    QTimer::singleShot(script_.intervalMs, this, &SseStreamWriter::writeNext);
}

void SseStreamWriter::writeNext() {
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    // The check for an empty list keeps a repeating script without pieces from reading past the
    // end; it goes to end() instead.
    if (script_.repeat && !script_.pieces.isEmpty() && next_ >= script_.pieces.size())
        next_ = 0;
    if (next_ >= script_.pieces.size()) {
        end();
        return;
    }
    // A copy, so "{stamp}" stays in the script and gets a new time on each replay.
    QByteArray piece = script_.pieces.at(next_++);
    if (piece.contains("{stamp}")) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        piece.replace("{stamp}", QByteArray::number(qint64(std::chrono::nanoseconds(now).count())));
    }
    writeChunk(piece);
    // Pushes the chunk out now, so that it is not merged with the next one.
    socket_->flush();
    Q_EMIT pieceWritten(piece);
    QTimer::singleShot(script_.intervalMs, this, &SseStreamWriter::writeNext);
}

void SseStreamWriter::writeChunk(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return; // an empty chunk would end the body
    // Chunk sizes are hexadecimal: 26 bytes are announced as "1a".
    socket_->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
}

void SseStreamWriter::end() {
    switch (script_.ending) {
    case SseScript::Ending::Finish:
        // The zero-length chunk ends the body. disconnectFromHost still sends what is buffered,
        // whereas abort drops it.
        socket_->write("0\r\n\r\n");
        socket_->disconnectFromHost();
        break;
    case SseScript::Ending::Abort:
        socket_->abort();
        break;
    case SseScript::Ending::Hold:
        break;
    }
}
