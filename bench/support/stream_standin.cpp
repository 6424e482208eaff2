/*
 * Serves a scripted event stream over TLS from its own thread. listen() starts the thread and
 * blocks until run() hands over the port through a promise, which can be used once per object.
 */
#include "support/stream_standin.h"

#include "realtime/realtime_tls.h"

#include <QHttpServer>
#include <QSslServer>

StreamStandin::StreamStandin(std::optional<QString> path, SseScript script)
    : path_(std::move(path))
    , script_(std::move(script)) {}

StreamStandin::~StreamStandin() {
    quit();
    wait();
}

quint16 StreamStandin::listen() {
    auto port = port_.get_future();
    start();
    return port.get();
}

void StreamStandin::run() {
    // Created inside run(), so the server belongs to this thread's event loop.
    QHttpServer http;
    auto *tcp = new QSslServer;
    tcp->setSslConfiguration(RealtimeTls::serverConfiguration(QStringLiteral("server"),
                                                              QStringLiteral(NORVA_TEST_CA_DIR)));
    tcp->listen(QHostAddress::LocalHost, 0);
    http.bind(tcp);
    InteractionSseRoutes routes;
    if (path_)
        routes.queueScript(*path_, script_);
    else
        routes.queueScript(script_);
    routes.install(http);
    // Set after the routes are installed, so whoever receives the port finds them in place.
    port_.set_value(tcp->serverPort());
    exec();
}
