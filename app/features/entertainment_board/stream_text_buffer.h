#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ClockTimer;

// Gathers the small text pieces of a stream into fewer updates of the screen. The gathered text
// is handed on 50 ms after the last piece of a burst, but never later than 100 ms after the
// oldest piece it holds, so a steady stream keeps showing while it runs. It holds at most the
// last kMaxChars characters: a peer that streams without end cannot make it grow without end.
class StreamTextBuffer : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 50;
    static constexpr int kMaxDelayMs = 100;
    static constexpr qsizetype kMaxChars = 20000;
    using Sink = std::function<void(const QString &)>;

    explicit StreamTextBuffer(QObject *parent = nullptr);

    // Where the gathered text goes; replaced by each flow.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    void append(const QString &piece);
    // Hands on what is held at once (the end of a stream).
    void flushNow();
    // Drops what is held and the pending hand-over.
    void clear();

    bool isEmpty() const { return pending_.isEmpty(); }
    const QString &pending() const { return pending_; }
    bool hasPendingFlush() const;

    // Appends piece to text and keeps only the last `limit` characters of the result, never
    // starting in the middle of a surrogate pair.
    static void appendKeepingTail(QString &text, const QString &piece, qsizetype limit = kMaxChars);

private:
    void schedule();

    Sink sink_;
    QString pending_;
    ClockTimer *timer_;
    qint64 oldestPieceMs_ = 0;
    bool isFlushing_ = false;
};
