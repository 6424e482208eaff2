// norva_bench_stream: the time from an interaction stream's "message" leaving the stand-in to
// the client's onMessage callback, over real loopback TLS. The stand-in runs in a thread of its
// own and stamps each message with the steady clock as it writes it; the client reads the stamp
// back. Prints the median and the 99th percentile of one run.
#include "core/api/interaction_sse_client.h"
#include "realtime/interaction_sse_routes.h"
#include "support/stream_standin.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
constexpr int kWarmUp = 50;
constexpr int kMessages = 2000;
constexpr int kIntervalMs = 2;

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Stamped messages every few milliseconds, then the end of the stream.
SseScript stampedMessages() {
    SseScript script;
    script.intervalMs = kIntervalMs;
    for (int i = 0; i < kWarmUp + kMessages; ++i)
        script.pieces.append("event: message\ndata: {\"text\":\"{stamp}\"}\n\n");
    script.pieces.append(SseScript::event("done", {}));
    return script;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    StreamStandin standin(std::nullopt, stampedMessages());
    const quint16 port = standin.listen();
    qputenv("NORVA_API_HOST", QStringLiteral("127.0.0.1:%1").arg(port).toUtf8());
    qputenv("NORVA_EXTRA_CA_FILE", QByteArray(NORVA_TEST_CA_DIR) + "/ca.pem");

    std::vector<double> latenciesUs;
    latenciesUs.reserve(kMessages);
    int seen = 0;
    QObject receiver;
    InteractionSseCallbacks callbacks;
    callbacks.context = &receiver;
    callbacks.onMessage = [&](const QString &text) {
        const qint64 now = steadyNs();
        if (seen++ >= kWarmUp)
            latenciesUs.push_back(double(now - text.toLongLong()) / 1000.0);
    };
    callbacks.onError = [](const QString &text) {
        std::fprintf(stderr, "stream error: %s\n", qPrintable(text));
    };
    InteractionSseClient::fetch(
        {std::nullopt, QStringLiteral("/api/interaction/chat"), {}, callbacks})
        .then(&app, [&](const Result<Unit> &) { app.quit(); });
    app.exec();
    standin.quit();
    standin.wait();

    if (latenciesUs.empty()) {
        std::fprintf(stderr, "no messages measured\n");
        return 1;
    }
    std::sort(latenciesUs.begin(), latenciesUs.end());
    const auto at = [&](double q) {
        return latenciesUs[std::min(latenciesUs.size() - 1, size_t(q * latenciesUs.size()))];
    };
    std::printf("sse message to callback over TLS (%zu messages, one every %d ms): median %.1f us, "
                "p99 %.1f us\n",
                latenciesUs.size(), kIntervalMs, at(0.5), at(0.99));
    return 0;
}
