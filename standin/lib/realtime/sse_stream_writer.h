#pragma once

#include "realtime/sse_script.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

// Writes one scripted reply onto a connection that the HTTP server handed over: status line,
// headers, then the body in chunked transfer coding, piece by piece as time passes, so each
// piece leaves as its own write. Deletes itself when done or when the peer goes away.
class SseStreamWriter : public QObject {
    Q_OBJECT
public:
    SseStreamWriter(QTcpSocket *socket, SseScript script, const QByteArray &contentType);

    void start();

Q_SIGNALS:
    void pieceWritten(const QByteArray &piece);

private:
    void writeHead();
    void writeNext();
    void writeChunk(const QByteArray &bytes);
    void end();

    QPointer<QTcpSocket> socket_;
    SseScript script_;
    QByteArray contentType_;
    qsizetype next_ = 0;
};
