// Prompter console benchmark: from a step key pressed on the console page to the command
// arriving at the relay (the phone's side) and the preview painted at the new place. Prints
// the median, p95 and worst of the key-to-wire and key-to-preview times.
// The stand-in service runs as its own process; the relay runs in this one.
#include "core/api/api.h"
#include "core/utils/system_ability.h"
#include "features/phrases_page/board/board_view_model.h"
#include "features/prompter_console/prompter_console_page.h"
#include "features/prompter_console/prompter_console_vm.h"
#include "features/prompter_console/sync_preview_pane.h"
#include "provider/provider_scope.h"
#include "provider/remote_provider.h"
#include "provider/user_info_provider.h"
#include "realtime/realtime_tls.h"
#include "realtime/remote_relay_server.h"
#include "services/web_socket_manager.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
using BenchSupport::await;
using BenchSupport::startStandin;
using BenchSupport::waitUntil;

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * values.size()))];
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("NORVA_TEST_CA_DIR", NORVA_TEST_CA_DIR);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString buildDir =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
    const int presses = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400;

    QProcess standin;
    const quint16 port = startStandin(
        standin, buildDir, {QStringLiteral("--cert-dir"), QStringLiteral(NORVA_TEST_CA_DIR)});
    if (port == 0) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    RemoteRelayServer relay(RealtimeTls::serverConfiguration());
    if (!relay.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "the relay did not listen\n");
        return 1;
    }
    qputenv("NORVA_RELAY_HOST", QByteArray("127.0.0.1:") + QByteArray::number(relay.port()));
    BenchSupport::useStandin(port);
    if (!BenchSupport::signInDemo()) {
        std::fprintf(stderr, "sign-in against the stand-in failed\n");
        return 1;
    }

    QWidget window;
    auto *scope = new ProviderScope(&window);
    if (!await(scope->get<UserInfoProvider>().assign()).ok()) {
        std::fprintf(stderr, "no user\n");
        return 1;
    }
    window.resize(1400, 800);
    auto *layout = new QVBoxLayout(&window);
    auto *page = new PrompterConsolePage(&window);
    layout->addWidget(page);
    window.show();
    int received = 0;
    QObject::connect(&relay, &RemoteRelayServer::commandReceived, &relay,
                     [&received](const QString &, const QJsonObject &) { ++received; });
    if (!waitUntil([page] { return page->viewModel().connected(); })) {
        std::fprintf(stderr, "the console did not connect\n");
        return 1;
    }
    const int beforePush = received;
    page->viewModel().pushWord(1, 0);
    waitUntil([&] { return received > beforePush && page->preview()->showsBoard(); });
    waitUntil([] { return false; }, 500); // the preview's first layout settles

    std::vector<double> wire, preview;
    for (int i = 0; i < presses; ++i) {
        const int key = i % 20 < 10 ? Qt::Key_Down : Qt::Key_Up;
        const int before = received;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(page, &press);
        page->preview()->repaint();
        const double painted = timer.nsecsElapsed() / 1e6;
        waitUntil([&] { return received > before; }, 5000);
        const double onWire = timer.nsecsElapsed() / 1e6;
        wire.push_back(onWire);
        preview.push_back(painted);
        waitUntil([] { return false; }, 2); // let the scroll animation tick like a user pause
    }
    std::printf("console key -> relay (phone side): median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                percentile(wire, 0.5), percentile(wire, 0.95), percentile(wire, 1.0));
    std::printf("console key -> preview painted:    median %.2f ms, p95 %.2f ms, max %.2f ms "
                "(%d presses)\n",
                percentile(preview, 0.5), percentile(preview, 0.95), percentile(preview, 1.0),
                presses);
    delete page;
    standin.terminate();
    standin.waitForFinished(5000);
    return 0;
}
