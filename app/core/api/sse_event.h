#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// One parsed block of a server-sent event stream: its event name ("unknown" when the block has
// none) and the JSON object of its data lines.
struct SSEEvent {
    QString event = QStringLiteral("unknown");
    QJsonObject data;
};

// The caller's end of an event stream: events are added in the order of the blocks, and
// delivered to listeners by the added signal. Once closed it refuses further events.
class SSEEventController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when the controller is closed.
    bool add(const SSEEvent &event);
    void close();
    bool isClosed() const { return closed_; }

Q_SIGNALS:
    void added(const SSEEvent &event);
    void closed();

private:
    bool closed_ = false;
};
