#pragma once

#include <QByteArray>
#include <QList>

// What one scripted event stream writes: raw body pieces, each written on its own after the
// interval, then an ending. "{stamp}" in a piece is replaced, as it is written, by the
// steady-clock time in nanoseconds (the latency benchmark reads it back).
struct SseScript {
    enum class Ending {
        Finish, // the last chunk of the chunked body, then the connection closes
        Abort,  // the connection breaks in the middle of the body
        Hold,   // the connection stays open and silent
    };

    QList<QByteArray> pieces;
    int intervalMs = 0;
    // The wait before the status line: a service that is slow to answer at all.
    int firstByteDelayMs = 0;
    // Plays the pieces again and again until the peer goes (an endless stream); no ending.
    bool repeat = false;
    Ending ending = Ending::Finish;
    int status = 200;

    // One "event:" block with a data line holding {"text": text}.
    static QByteArray event(const QByteArray &name, const QString &text);
};
