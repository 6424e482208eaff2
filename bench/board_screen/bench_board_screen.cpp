// The board screen as a user runs it: the real program (norva_desk with data/app.so) against
// the stand-in, signed in, a 50,000-character script on "/board/1?mode=board", scrolling with
// the pointer off the board (the bar hidden). Each board size gets an X server of its own
// (Xvfb, a little larger than the board so the pointer can rest beside it); over 8 s of steady
// scrolling it reports the frames the X server saw drawn (XDamage), the CPU time of the
// program's process tree and of the X server per second, and the program's resident memory,
// the median of three rounds; then the frames of the paused board. The program runs with
// nothing set that it does not set itself; 200 % is the screen's scale (QT_SCALE_FACTOR), as a
// user's desktop gives it.
//
//   norva_bench_board_screen [--program <norva_desk>] [--rounds N] [--seconds S] [--speed PX]
//
// --program measures another build's host (with its data/app.so beside it). --speed stores the
// user's scrolling speed (pixels per second) among the prompter settings before the start, as
// the text settings dialog does; without it the board scrolls at the default speed.
#include "../../tests/app/program_run.h"
#include "../../tests/app/x_damage_counter.h"
#include "models/model_live_config.h"
#include "support/board_bench_script.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kScriptUnits = 50000;
// Room beside the board for the pointer (X server pixels).
constexpr int kScreenMargin = 64;

struct Case {
    const char *name;
    QSize board; // logical pixels
    int scale;
};

struct Figures {
    double framesPerSecond = 0;
    double programCpu = 0; // CPU-s per second
    double serverCpu = 0;
    double residentMb = 0;
    double idleResidentMb = 0;
    double pausedFramesPerSecond = 0;
};

// utime + stime of one process, in clock ticks; 0 when it is gone.
qint64 processTicks(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : 0;
}

qint64 parentOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

// The process and every process below it.
qint64 treeTicks(qint64 root) {
    qint64 ticks = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        for (qint64 up = pid; up > 1; up = parentOf(up)) {
            if (up == root) {
                ticks += processTicks(pid);
                break;
            }
        }
    }
    return ticks;
}

double residentMb(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

void wait(int ms) {
    QTest::qWait(ms);
}

// An X server of its own for one round.
class VirtualScreen {
public:
    explicit VirtualScreen(const QSize &size) {
        process_.setProgram(QStringLiteral("Xvfb"));
        process_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())});
        process_.start();
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        while (!out.contains('\n') && waited.elapsed() < 10000 &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
            out += process_.readAllStandardOutput();
        }
        if (out.contains('\n'))
            display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    }
    ~VirtualScreen() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    QString display() const { return display_; }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    QString display_;
};

struct Run {
    QString token;
    quint16 apiPort = 0;
    QString program;
    int seconds = 8;
    double speed = 0; // 0: the default
};

std::optional<Figures> measureRound(const Case &c, const Run &r) {
    const QSize device = c.board * c.scale;
    VirtualScreen screen(device + QSize(kScreenMargin, kScreenMargin));
    if (screen.display().isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return std::nullopt;
    }
    qputenv("DISPLAY", screen.display().toUtf8());
    QTemporaryDir home;
    ProgramRun::Start start{r.token, QStringLiteral("/board/1?mode=board"), r.program, {}, {}};
    if (c.scale != 1)
        start.environment = {{QStringLiteral("QT_SCALE_FACTOR"), QString::number(c.scale)}};
    if (r.speed > 0) {
        ModelLiveConfig settings;
        settings.speedValue = r.speed;
        start.preferences = {
            {QStringLiteral("live_config"), QString::fromUtf8(settings.toJson().toJson())}};
    }
    ProgramRun run(home.path(), r.apiPort, start);
    if (!run.waitForWindows(1)) {
        std::fprintf(stderr, "the program's window did not come\n");
        return std::nullopt;
    }
    const QString window = run.visibleWindows().first();
    ProgramRun::xdotool(
        {QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0")});
    ProgramRun::xdotool({QStringLiteral("windowsize"), window, QString::number(device.width()),
                         QString::number(device.height())});
    QElapsedTimer waited;
    waited.start();
    while (run.geometry(window).size() != device && waited.elapsed() < 10000)
        wait(100);
    if (run.geometry(window).size() != device) {
        std::fprintf(stderr, "the board did not take the size %dx%d\n", device.width(),
                     device.height());
        return std::nullopt;
    }
    wait(2000); // the script loaded and laid out around the start
    const qint64 pid = run.processId();
    Figures figures;
    figures.idleResidentMb = residentMb(pid);

    // A tap plays; the pointer then rests beside the board, which hides the bar.
    run.click(window, QPoint(device.width() / 2, device.height() / 2));
    ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(device.width() + 20),
                         QString::number(device.height() + 20)});
    wait(2500);

    XDamageCounter damage(screen.display(), window.toUInt());
    if (!damage.ok()) {
        std::fprintf(stderr, "no XDamage on %s\n", qPrintable(screen.display()));
        return std::nullopt;
    }
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    damage.reset();
    const qint64 programBefore = treeTicks(pid);
    const qint64 serverBefore = processTicks(screen.pid());
    QElapsedTimer measured;
    measured.start();
    wait(r.seconds * 1000);
    const int frames = damage.frames();
    const double elapsed = measured.nsecsElapsed() / 1e9;
    figures.programCpu = (treeTicks(pid) - programBefore) / ticksPerSecond / elapsed;
    figures.serverCpu = (processTicks(screen.pid()) - serverBefore) / ticksPerSecond / elapsed;
    figures.framesPerSecond = frames / elapsed;
    figures.residentMb = residentMb(pid);

    // A second tap pauses: the board stands still and draws nothing.
    run.click(window, QPoint(device.width() / 2, device.height() / 2));
    ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(device.width() + 20),
                         QString::number(device.height() + 20)});
    wait(1500);
    damage.reset();
    measured.restart();
    wait(2000);
    figures.pausedFramesPerSecond = damage.frames() / (measured.nsecsElapsed() / 1e9);
    run.stop();
    return figures;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto option = [&](const QString &name, const QString &fallback) {
        const int at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
    };
    const QString program = option(QStringLiteral("--program"), QString());
    const int rounds = option(QStringLiteral("--rounds"), QStringLiteral("3")).toInt();
    const int seconds = option(QStringLiteral("--seconds"), QStringLiteral("8")).toInt();
    const double speed = option(QStringLiteral("--speed"), QStringLiteral("0")).toDouble();
    if (qEnvironmentVariableIsEmpty("NORVA_BUILD_DIR"))
        qputenv("NORVA_BUILD_DIR", NORVA_BUILD_DIR);
    if (qEnvironmentVariableIsEmpty("NORVA_TEST_CA_DIR"))
        qputenv("NORVA_TEST_CA_DIR", NORVA_TEST_CA_DIR);

    StandinProcess standin;
    if (!standin.started()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    const QString token = standin.signIn(QStringLiteral("bench-board-screen"));
    const QJsonObject edited =
        standin.post(QStringLiteral("/api/dialogue/edit"),
                     {{QStringLiteral("id"), 1},
                      {QStringLiteral("title"), QStringLiteral("长台词")},
                      {QStringLiteral("content"), boardBenchScript(kScriptUnits)}},
                     token);
    if (token.isEmpty() || edited.value(QStringLiteral("code")).toInt() != 1) {
        std::fprintf(stderr, "could not sign in and store the script\n");
        return 1;
    }
    std::printf("board screen, %d-character script, %s, speed %s, median of %d rounds of %d s "
                "(load %s)\n",
                kScriptUnits, program.isEmpty() ? "this build" : qPrintable(program),
                speed > 0 ? qPrintable(QStringLiteral("%1 px/s").arg(speed)) : "default", rounds,
                seconds, qPrintable(loadAverage()));
    const Run run{token, standin.port(), program, seconds, speed};
    const Case cases[] = {{"1280x720", QSize(1280, 720), 1},
                          {"1920x1080", QSize(1920, 1080), 1},
                          {"1920x1080 logical at 200%", QSize(1920, 1080), 2}};
    for (const Case &c : cases) {
        std::vector<double> fps, programCpu, serverCpu, total, rss, idleRss, paused;
        for (int round = 0; round < rounds; ++round) {
            const std::optional<Figures> f = measureRound(c, run);
            if (!f)
                return 1;
            fps.push_back(f->framesPerSecond);
            programCpu.push_back(f->programCpu);
            serverCpu.push_back(f->serverCpu);
            total.push_back(f->programCpu + f->serverCpu);
            rss.push_back(f->residentMb);
            idleRss.push_back(f->idleResidentMb);
            paused.push_back(f->pausedFramesPerSecond);
            std::printf("  %s round %d: %.1f frames/s, program %.3f + X server %.3f CPU-s/s, "
                        "%.1f MB scrolling (%.1f MB before), paused %.1f frames/s\n",
                        c.name, round + 1, f->framesPerSecond, f->programCpu, f->serverCpu,
                        f->residentMb, f->idleResidentMb, f->pausedFramesPerSecond);
        }
        std::printf("%s: %.1f frames/s, program %.3f + X server %.3f = %.3f CPU-s/s, resident "
                    "%.1f MB scrolling (%.1f MB before), paused %.1f frames/s (load %s)\n",
                    c.name, median(fps), median(programCpu), median(serverCpu), median(total),
                    median(rss), median(idleRss), median(paused), qPrintable(loadAverage()));
        std::fflush(stdout);
    }
    return 0;
}
