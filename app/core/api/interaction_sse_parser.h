#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// The four callbacks of an interaction stream, called on the UI thread in the order of the
// events, and only while their context object lives.
struct InteractionSseCallbacks {
    QPointer<QObject> context;
    std::function<void()> onDone;
    std::function<void(const QString &)> onError;
    std::function<void(const QString &)> onMessage;
    std::function<void(const QString &)> onStart;

    void done() const;
    void error(const QString &text) const;
    void message(const QString &text) const;
    void start(const QString &text) const;
};

// Reads the complete lines of an interaction stream. An event is its "event:" line and one or
// more "data:" lines (joined with line breaks); it is acted on at the blank line that ends it,
// when the next "event:" line begins, or at the end of the stream. Data without an event name
// is dropped; undecodable data is logged and skipped.
class InteractionSseParser {
public:
    explicit InteractionSseParser(InteractionSseCallbacks callbacks);

    // True once the "done" event has been read; later lines are not looked at.
    bool takeLine(const QString &line);
    bool endOfStream();
    bool isDone() const { return done_; }

private:
    void dispatch();

    InteractionSseCallbacks callbacks_;
    QString event_;
    QStringList data_;
    bool done_ = false;
};
