// Prompter console benchmark: from a step key pressed on the console page to the command
// arriving at the relay (the phone's side) and the preview painted at the new place. Prints
// the median, p95 and worst of the key-to-wire and key-to-preview times, and of the time until
// both have happened.
// The stand-in service runs as its own process. The relay runs on a thread of its own, as the
// phone's side is another machine: a command counts as arrived when the relay has read it, not
// when this thread gets round to reading it after its own painting.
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
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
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

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void printFigures(const char *what, const std::vector<double> &values) {
    std::printf("%-36s median %.2f ms, p95 %.2f ms, max %.2f ms\n", what, percentile(values, 0.5),
                percentile(values, 0.95), percentile(values, 1.0));
}

// The first frame that the window draws after arm(): the window's update request is handled
// here, so the time taken is when the frame has been painted and handed to the screen.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget *window)
        : window_(window) {
        window->installEventFilter(this);
    }
    void arm() { firstNs_ = 0; }
    qint64 firstNs() const { return firstNs_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != window_ || event->type() != QEvent::UpdateRequest || drawing_)
            return false;
        drawing_ = true;
        static_cast<QObject *>(window_)->event(event);
        drawing_ = false;
        if (firstNs_ == 0)
            firstNs_ = steadyNs();
        return true;
    }

private:
    QWidget *window_;
    bool drawing_ = false;
    qint64 firstNs_ = 0;
};

// The relay on its own thread; counts the commands it receives and when the last one came.
class RelayThread {
public:
    RelayThread() {
        thread_.start();
        anchor_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &anchor_,
            [this] {
                relay_ = new RemoteRelayServer(RealtimeTls::serverConfiguration());
                if (!relay_->listen(QHostAddress::LocalHost))
                    return;
                port_ = relay_->port();
                QObject::connect(relay_, &RemoteRelayServer::commandReceived, relay_,
                                 [this](const QString &, const QJsonObject &) {
                                     lastNs_ = steadyNs();
                                     ++received_;
                                 });
            },
            Qt::BlockingQueuedConnection);
    }
    ~RelayThread() {
        QMetaObject::invokeMethod(
            &anchor_, [this] { delete relay_; }, Qt::BlockingQueuedConnection);
        anchor_.moveToThread(QThread::currentThread());
        thread_.quit();
        thread_.wait();
    }
    quint16 port() const { return port_; }
    int received() const { return received_; }
    qint64 lastNs() const { return lastNs_; }

private:
    QThread thread_;
    QObject anchor_;
    RemoteRelayServer *relay_ = nullptr;
    quint16 port_ = 0;
    std::atomic<int> received_{0};
    std::atomic<qint64> lastNs_{0};
};

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    BenchSupport::useHome(home.path());
    qputenv("NORVA_TEST_CA_DIR", NORVA_TEST_CA_DIR);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString buildDir = BenchSupport::buildDir();
    const int presses = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400;

    QProcess standin;
    const quint16 port = startStandin(
        standin, buildDir, {QStringLiteral("--cert-dir"), QStringLiteral(NORVA_TEST_CA_DIR)});
    if (port == 0) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    RelayThread relay;
    if (relay.port() == 0) {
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
    if (!waitUntil([page] { return page->viewModel().connected(); })) {
        std::fprintf(stderr, "the console did not connect\n");
        return 1;
    }
    const int beforePush = relay.received();
    page->viewModel().pushWord(1, 0);
    waitUntil([&] { return relay.received() > beforePush && page->preview()->showsBoard(); });
    waitUntil([] { return false; }, 500); // the preview's first layout settles

    // The key goes where the window would send it; the preview is drawn when the event loop
    // gets to the window's frame, as in the program.
    FrameWatch frames(&window);
    std::vector<double> wire, preview, both;
    for (int i = 0; i < presses; ++i) {
        const int key = i % 20 < 10 ? Qt::Key_Down : Qt::Key_Up;
        const int before = relay.received();
        frames.arm();
        const qint64 start = steadyNs();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : page,
                                &press);
        if (!waitUntil([&] { return relay.received() > before && frames.firstNs() != 0; }, 5000)) {
            std::fprintf(stderr, "press %d never reached the relay or the screen\n", i);
            return 1;
        }
        const double painted = (frames.firstNs() - start) / 1e6;
        const double onWire = (relay.lastNs() - start) / 1e6;
        wire.push_back(onWire);
        preview.push_back(painted);
        both.push_back(std::max(onWire, painted));
        waitUntil([] { return false; }, 2); // let the scroll animation tick like a user pause
    }
    std::printf("%d presses\n", presses);
    printFigures("console key -> relay (phone side):", wire);
    printFigures("console key -> preview on screen:", preview);
    printFigures("console key -> both:", both);
    delete page;
    standin.terminate();
    standin.waitForFinished(5000);
    return 0;
}
