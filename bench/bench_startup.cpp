// Start-up figures of the application library as the host runs it: the time from process start
// to the first drawn frame of the sign-in screen, and the resident memory after signing in with
// the demo account and landing on the home route. Each run is a fresh process (this program
// starting itself); the stand-in service runs beside it as its own process. Not a test: run
// build/bench/norva_bench_startup by hand, under xvfb-run where there is no display.
#include "core/router/app_router.h"
#include "features/login_page/login_page.h"
#include "features/login_page/login_page_vm.h"
#include "main/app_main.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
constexpr int runs = 7;

// The seconds are widened to 64 bits before the multiplication: 12 s and 5 ns give 12000000005.
qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The second field of statm is the resident size in pages, hence the page size: 2560 pages of 4096
// bytes are 10 MB. An unreadable file or a missing field gives -1.
double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0)
                             : -1;
}

// Keeps the event loop running between tests, so the condition may depend on work the loop
// delivers. It is tested once more at the end, so a change made in the last round before the
// deadline still counts.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return condition();
}

// Reports the first frame in which a sign-in screen was drawn.
class FirstSignInFrame : public QObject {
public:
    // Zero means that no frame has been seen yet; the first stamp is never overwritten.
    qint64 drawnAtNs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A filter sees the paint event before the widget does, so a stamp taken here would come
        // before the drawing. The queued call runs once control is back in the event loop. Several
        // paints may queue calls before the first one runs, so the call tests the stamp again and
        // keeps the earliest.
        if (!drawnAtNs && event->type() == QEvent::Paint && qobject_cast<LoginPage *>(watched))
            QMetaObject::invokeMethod(
                this, [this] { drawnAtNs = drawnAtNs ? drawnAtNs : monotonicNs(); },
                Qt::QueuedConnection);
        return false;
    }
};

// Each step of the sign-in has its own time limit. A step that misses it returns 1 before the line
// of figures is printed, and the parent recognises a failed run by that missing line.
int child(int argc, char **argv, qint64 startedAtNs) {
    QApplication application(argc, argv);
    FirstSignInFrame frame;
    // Installed on the application, the filter sees the events of every widget in this thread, so
    // it needs no pointer to the page. It has to be in place before the window is shown, or the
    // first paint could be missed.
    application.installEventFilter(&frame);
    // The host's part: a top-level window with the engine's view in it.
    QWidget window;
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new QWidget(&window);
    layout->addWidget(view);
    appRouter().go(QStringLiteral("/login")); // the run starts on the sign-in screen
    AppMain::main(view);
    window.show();
    if (!waitUntil([&] { return frame.drawnAtNs != 0; }, 20000)) {
        std::fprintf(stderr, "no sign-in frame\n");
        return 1;
    }
    // The parent took the start stamp just before launching this process, so the figure includes
    // process creation and library loading.
    const double firstFrameMs = (frame.drawnAtNs - startedAtNs) / 1e6;

    // The cast gives null if the current context is not the sign-in page; the view model is then
    // null too and the run ends at the next test.
    auto *page = qobject_cast<LoginPage *>(navigatorKey.currentContext());
    LoginPageVm *vm = page ? page->viewModel() : nullptr;
    if (!vm || !waitUntil([&] { return vm->captchaKey().has_value(); }, 10000))
        return 1;
    vm->phoneController()->setText(qEnvironmentVariable("BENCH_PHONE"));
    vm->captchaController()->setText(qEnvironmentVariable("BENCH_CAPTCHA"));
    vm->goNextStep();
    if (!waitUntil([&] { return vm->step() == LoginStep::smsCode; }, 10000))
        return 1;
    vm->smsController()->setText(qEnvironmentVariable("BENCH_SMS"));
    // The enter key in the code field, as the user signs in: token, then home.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers before it returns, so an event on the stack is enough.
    QCoreApplication::sendEvent(page->findChild<QWidget *>(QStringLiteral("smsField")), &enter);
    if (!waitUntil([] { return appRouter().currentPath() == QStringLiteral("/home"); }, 10000))
        return 1;
    // Let the home route settle: its fetches answered and its frame drawn.
    QDeadlineTimer settle(1500);
    // Nothing ends this loop early: the full 1.5 s pass in every run, so memory is read after the
    // same settling time each time.
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The parent reads this line with a regular expression, so names, order and number format must
    // change in both places together.
    std::printf("first_frame_ms=%.1f rss_mb=%.1f\n", firstFrameMs, residentMb());
    return 0;
}

// Seven values give index 3, the true middle. If one run fails, six values also give index 3, the
// upper of the two middle ones. An empty list gives 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv) {
    // Decided before any application object exists, because the child makes a QApplication and a
    // process may hold only one application object at a time.
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QByteArray(argv[2]).toLongLong());

    QCoreApplication application(argc, argv);
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    QProcess standin;
    QTemporaryDir state;
    standin.start(build.filePath(QStringLiteral("standin/norva_standin")),
                  {QStringLiteral("--cert-dir"), build.filePath(QStringLiteral("test-ca")),
                   QStringLiteral("--db"), state.filePath(QStringLiteral("standin.sqlite"))});
    QByteArray announced;
    // Output can arrive in pieces, so it is gathered until the ready line is complete. The 10 s
    // limit applies to each read, not to the whole start; if it runs out, the missing matches
    // below end the program.
    while (!announced.contains("NORVA_STANDIN ready") && standin.waitForReadyRead(10000))
        announced += standin.readAllStandardOutput();
    const QString text = QString::fromUtf8(announced);
    const auto port = QRegularExpression(QStringLiteral("service=api port=(\\d+)")).match(text);
    const auto demo =
        QRegularExpression(QStringLiteral("demo phone=(\\S+) captcha=(\\S+) sms=(\\S+)"))
            .match(text);
    if (!port.hasMatch() || !demo.hasMatch()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }

    QList<double> frames, memory;
    for (int run = 0; run < runs; ++run) {
        // A new, empty home for each run, deleted at the end of the pass, so nothing stored there
        // by one run is found by the next.
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("NORVA_API_HOST"),
                           QStringLiteral("127.0.0.1:") + port.captured(1));
        environment.insert(QStringLiteral("NORVA_EXTRA_CA_FILE"),
                           build.filePath(QStringLiteral("test-ca/ca.pem")));
        environment.insert(QStringLiteral("BENCH_PHONE"), demo.captured(1));
        environment.insert(QStringLiteral("BENCH_CAPTCHA"), demo.captured(2));
        environment.insert(QStringLiteral("BENCH_SMS"), demo.captured(3));
        QProcess child;
        child.setProcessEnvironment(environment);
        // The child's error messages go straight to the terminal, while its standard output stays
        // captured for the figures.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 startedAtNs = monotonicNs();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QString::number(startedAtNs)});
        child.waitForFinished(60000);
        const QString line = QString::fromUtf8(child.readAllStandardOutput());
        const auto figures =
            QRegularExpression(QStringLiteral("first_frame_ms=([\\d.]+) rss_mb=([\\d.]+)"))
                .match(line);
        // A failed run adds to neither list, so both medians rest on the same runs and the printed
        // count is that of the successful ones.
        if (!figures.hasMatch()) {
            std::fprintf(stderr, "run %d failed: %s\n", run, qPrintable(line));
            continue;
        }
        frames.append(figures.captured(1).toDouble());
        memory.append(figures.captured(2).toDouble());
        std::printf(
            "run %d: first frame of the sign-in screen %.1f ms, resident after sign-in %.1f MB\n",
            run, frames.last(), memory.last());
    }
    standin.terminate();
    standin.waitForFinished(5000);
    std::printf(
        "median of %lld runs: first frame %.1f ms (aim < 500), resident %.1f MB (aim < 150)\n",
        qlonglong(frames.size()), median(frames), median(memory));
    return frames.isEmpty() ? 1 : 0;
}
