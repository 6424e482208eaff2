#pragma once

#include "realtime/interaction_sse_routes.h"

#include <QThread>

#include <future>
#include <optional>

// The stand-in's event stream on a thread of its own, so that client and server do not share
// an event loop and the client's figures are its own.
class StreamStandin : public QThread {
public:
    // `path`: the stream the script answers; none for every interaction stream.
    StreamStandin(std::optional<QString> path, SseScript script);
    ~StreamStandin() override;

    // Starts the thread; yields the port once the server listens.
    quint16 listen();

protected:
    void run() override;

private:
    std::optional<QString> path_;
    SseScript script_;
    std::promise<quint16> port_;
};
