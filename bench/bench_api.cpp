// Requests per second of apiWordList against the stand-in service, one request at a time, so
// every request travels over the one kept-alive TLS connection.
#include "core/api/api.h"
#include "core/utils/system_ability.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using BenchSupport::await;
using BenchSupport::startStandin;

} // namespace

// Starts the service, signs in, warms up, then times the requests. The exit code is 0 only if the
// set-up worked and no timed request failed.
int main(int argc, char **argv) {
    QTemporaryDir home;
    BenchSupport::useHome(home.path());
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set
    // before; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString buildDir = BenchSupport::buildDir();
    const int requests = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;

    QProcess standin;
    const quint16 port = startStandin(standin, buildDir, {});
    if (port == 0) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    // The port is known only once the service has started, and signing in needs it.
    BenchSupport::useStandin(port);
    if (!BenchSupport::signInDemo()) {
        std::fprintf(stderr, "sign-in against the stand-in failed\n");
        return 1;
    }
    // Results are dropped here, so a failure during warm-up does not count.
    for (int i = 0; i < 50; ++i) // warm-up: the connection and its TLS session exist from here on
        await(Api::apiWordList(1, 10, std::nullopt, std::nullopt));

    QElapsedTimer elapsed;
    elapsed.start();
    int failures = 0;
    // The first argument alternates between 1 and 2. A failed request still adds to the time and
    // to the rate printed below.
    for (int i = 0; i < requests; ++i)
        if (!await(Api::apiWordList(1 + i % 2, 10, std::nullopt, std::nullopt)).ok())
            ++failures;
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    // For example, 2000 requests in 4 s print as 500 requests/s and 2.000 ms each.
    std::printf("apiWordList: %d requests in %.3f s = %.0f requests/s (%.3f ms each, %d failed), "
                "one at a time over one kept-alive TLS connection\n",
                requests, seconds, requests / seconds, seconds * 1000.0 / requests, failures);
    // terminate() only asks the process to end, so wait up to five seconds for it to do so.
    standin.terminate();
    standin.waitForFinished(5000);
    return failures == 0 ? 0 : 1;
}
