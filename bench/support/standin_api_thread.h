#pragma once

#include "api_server.h"

#include <QThread>

#include <cstdio>
#include <functional>
#include <future>
#include <utility>

// The stand-in's API server in a thread of its own, so the benchmark's event loop runs only the
// program; `seed` fills it in that thread before it announces its port.
class StandinApiThread : public QThread {
public:
    explicit StandinApiThread(std::function<void(StandinApiServer &)> seed = {})
        : seed_(std::move(seed)) {}
    ~StandinApiThread() override {
        quit();
        wait();
    }

    // The port once it listens; 0 when it could not start.
    quint16 startAndWait() {
        std::future<quint16> announced = port_.get_future();
        start();
        return announced.get();
    }

protected:
    void run() override {
        StandinApiServer api;
        StandinApiServer::Options options;
        options.certDir = QStringLiteral(NORVA_TEST_CA_DIR);
        QString error;
        if (!api.start(options, &error)) {
            std::fprintf(stderr, "stand-in: %s\n", qPrintable(error));
            port_.set_value(0);
            return;
        }
        if (seed_)
            seed_(api);
        port_.set_value(api.port());
        exec();
    }

private:
    std::function<void(StandinApiServer &)> seed_;
    std::promise<quint16> port_;
};
