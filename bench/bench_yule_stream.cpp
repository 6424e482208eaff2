// norva_bench_yule_stream: the interaction board's streamed line under a steady stream of 100
// pieces per second (default 60 s; "--seconds N" shortens it). The stand-in writes the stream
// from a thread of its own over loopback TLS, stamping each piece with the steady clock; the
// board's flow gathers the pieces and a shown plain-text label takes them. Prints the event
// loop's stalls (p50, p95, max of the gaps of a 1 ms heartbeat beyond 1 ms), the time from the
// first piece leaving the stand-in to its text painted on screen, the piece-to-screen latency
// of every hand-over, and the memory at 5 s and at the end.
#include "core/utils/text_controller.h"
#include "features/entertainment_board/yule_sse_mixin.h"
#include "models/folder_item.h"
#include "realtime/interaction_sse_routes.h"
#include "support/stream_standin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr int kIntervalMs = 10;
constexpr int kPieces = 1000;

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0)
                             : 0;
}

double at(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * values.size()))];
}

// Stamped pieces every 10 ms, endlessly.
SseScript steadyStream() {
    SseScript script;
    script.intervalMs = kIntervalMs;
    script.repeat = true;
    for (int i = 0; i < kPieces; ++i)
        script.pieces.append("event: message\ndata: {\"text\":\"[{stamp}]你好直播间\"}\n\n");
    return script;
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    int seconds = 60;
    const QStringList arguments = app.arguments();
    const qsizetype flag = arguments.indexOf(QStringLiteral("--seconds"));
    if (flag >= 0 && flag + 1 < arguments.size())
        seconds = std::max(5, arguments.at(flag + 1).toInt());

    StreamStandin standin(QStringLiteral("/api/interaction/chat"), steadyStream());
    const quint16 port = standin.listen();
    qputenv("NORVA_API_HOST", QStringLiteral("127.0.0.1:%1").arg(port).toUtf8());
    qputenv("NORVA_EXTRA_CA_FILE", QByteArray(NORVA_TEST_CA_DIR) + "/ca.pem");

    QLabel label;
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.resize(600, 300);
    label.setText(QStringLiteral("……"));
    label.show();
    label.repaint(); // the board is on screen before its first line arrives
    TextController shown;
    YuleSseMixin flows;

    static const QRegularExpression stampPattern(QStringLiteral("\\[(\\d+)\\]"));
    qint64 firstVisibleMs = -1;
    std::vector<double> latenciesMs;
    int handOvers = 0;
    YuleSseCallbacks callbacks;
    callbacks.onMessage = [&](const QString &text) {
        QString all = shown.text();
        StreamTextBuffer::appendKeepingTail(all, text);
        shown.setText(all);
        label.setText(all);
        label.repaint(); // painted now: what the user sees
        const qint64 now = steadyNs();
        ++handOvers;
        const auto oldest = stampPattern.match(text);
        if (!oldest.hasMatch())
            return;
        const double ms = double(now - oldest.captured(1).toLongLong()) / 1e6;
        if (firstVisibleMs < 0)
            firstVisibleMs = qint64(ms);
        latenciesMs.push_back(ms);
    };
    callbacks.onError = [](const QString &text) {
        std::fprintf(stderr, "stream error: %s\n", qPrintable(text));
    };
    FolderItem category;
    category.id = 1;
    flows.handleSSEFlow(category, callbacks);

    std::vector<double> stallsMs;
    QElapsedTimer clock;
    clock.start();
    qint64 lastBeatNs = clock.nsecsElapsed();
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stallsMs.push_back(std::max(0.0, double(now - lastBeatNs) / 1e6 - 1.0));
        lastBeatNs = now;
    });
    heartbeat.start();
    double memoryAt5s = 0;
    QTimer::singleShot(5000, [&] { memoryAt5s = residentMb(); });
    QTimer::singleShot(seconds * 1000, [&] { app.quit(); });
    app.exec();
    const double memoryAtEnd = residentMb();
    flows.disposeSseResources();
    standin.quit();
    standin.wait();

    std::printf("steady stream, 100 pieces/s for %d s over loopback TLS:\n", seconds);
    std::printf("  hand-overs to the screen: %d (%.1f per second), shown text %lld characters\n",
                handOvers, handOvers / double(seconds), qlonglong(shown.text().size()));
    std::printf("  event loop stalls: p50 %.2f ms, p95 %.2f ms, max %.2f ms (%zu beats)\n",
                at(stallsMs, 0.5), at(stallsMs, 0.95), at(stallsMs, 1.0), stallsMs.size());
    std::printf("  first piece to visible text: %lld ms\n", qlonglong(firstVisibleMs));
    std::printf("  oldest piece of a hand-over to painted: p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
                at(latenciesMs, 0.5), at(latenciesMs, 0.95), at(latenciesMs, 1.0));
    std::printf("  resident memory: %.1f MB at 5 s, %.1f MB at the end (%+.1f MB)\n", memoryAt5s,
                memoryAtEnd, memoryAtEnd - memoryAt5s);
    return 0;
}
