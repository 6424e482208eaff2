#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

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

// Reads the complete lines of an interaction stream. An "event:" line names the next data line;
// each "data:" line is one event and uses the name up (a second data line needs its own event
// line; without a name it is skipped). The name stays valid across network chunks. The data of
// one event is that one line, which the line reader bounds. Undecodable data is logged and
// skipped.
class InteractionSseParser {
public:
    explicit InteractionSseParser(InteractionSseCallbacks callbacks);

    // True once the "done" event has been read; later lines are not looked at.
    bool takeLine(const QString &line);
    bool isDone() const { return done_; }

private:
    void dispatch(const QString &event, const QString &data);

    InteractionSseCallbacks callbacks_;
    std::optional<QString> event_;
    bool done_ = false;
};
