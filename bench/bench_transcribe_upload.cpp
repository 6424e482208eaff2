// The audio and video tool's upload of a 200 MB file (size in MB as the first argument) to the
// stand-in's transcription service, through the tool's own model: the time it takes and how
// much the program's resident memory grows meanwhile (sampled every 10 ms, and the kernel's
// peak mark), plus the stand-in's peak growth. Memory stays flat when the file is streamed.
#include "core/api/api.h"
#include "core/utils/progress_value.h"
#include "features/video_script_page/video_script_vm.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
using BenchSupport::await;
using BenchSupport::startStandin;

// A value of /proc/<pid>/status ("VmRSS", "VmHWM") in bytes.
qint64 statusBytes(const QString &pid, const QByteArray &key) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   2048 kB" is cut after the colon and trimmed, and its first word is
    // turned from kB into bytes: 2048 gives 2097152. Matching the colon too keeps a key from
    // hitting a longer name that starts the same way.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Writes whole blocks of 1 MB, so a size between two multiples is rounded up; main asks for whole
// megabytes and gets exactly those. One block is reused throughout, so memory use does not grow
// with the file.
bool writeFile(const QString &path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 7));
    for (qint64 written = 0; written < bytes; written += block.size())
        if (file.write(block) != block.size())
            return false;
    return true;
}

double mb(qint64 bytes) {
    return bytes / 1048576.0;
}
} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    BenchSupport::useHome(home.path());
    // Must be set before QApplication is constructed, which is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString buildDir = BenchSupport::buildDir();
    // The shift turns megabytes into bytes: 200 becomes 209715200.
    const qint64 size = qint64(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200) << 20;

    QProcess standin;
    const quint16 port = startStandin(standin, buildDir, {});
    if (port == 0) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    BenchSupport::useStandin(port);
    const Result<ModelSetting> setting = await(Api::apiGetSetting());
    if (!BenchSupport::signInDemo() || !setting.ok() || !setting->config) {
        std::fprintf(stderr, "sign-in or settings against the stand-in failed\n");
        return 1;
    }
    const QString clip = home.filePath(QStringLiteral("long recording.mp4"));
    if (!writeFile(clip, size)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(clip));
        return 1;
    }

    const QString self = QStringLiteral("self");
    const QString standinPid = QString::number(standin.processId());
    // The starting values are read after sign-in and after the file is written, so neither counts
    // as growth during the upload.
    const qint64 rssBefore = statusBytes(self, "VmRSS");
    // The peak mark does not fall when memory is released, so its growth shows only what goes
    // beyond the highest point reached before the upload.
    const qint64 peakBefore = statusBytes(self, "VmHWM");
    const qint64 standinPeakBefore = statusBytes(standinPid, "VmHWM");
    qint64 rssMax = rssBefore;
    QTimer sampler;
    // The timer fires from this thread's event loop, so a stretch in which the loop is held up
    // goes unsampled; the peak mark read at the end still covers it.
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { rssMax = std::max(rssMax, statusBytes(self, "VmRSS")); });
    sampler.start(10);

    VideoScriptVm vm;
    // The file has to be handed to the model before extract, which is given only the address.
    vm.handleDropped(clip);
    QElapsedTimer elapsed;
    elapsed.start();
    const Future<QString> job = vm.extract(setting->config->voiceAddUrl);
    BenchSupport::waitUntil([&job] { return job.isFinished(); }, 600000);
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    sampler.stop();
    // The wait above can also end at its limit of ten minutes, so the job is tested for being
    // finished before its result is read. An empty job number counts as a failure.
    const bool ok = job.isFinished() && job.result().ok() && !job.result().value().isEmpty();
    std::printf("upload of %.0f MB: %s in %.2f s (%.0f MB/s), progress %d %%\n", mb(size),
                ok ? "job number received" : "FAILED", seconds, mb(size) / seconds,
                vm.progress()->value());
    std::printf("program memory during the upload: resident grew by at most %.1f MB "
                "(sampled every 10 ms), peak mark grew by %.1f MB\n",
                mb(rssMax - rssBefore), mb(statusBytes(self, "VmHWM") - peakBefore));
    std::printf("stand-in peak memory grew by %.1f MB\n",
                mb(statusBytes(standinPid, "VmHWM") - standinPeakBefore));
    std::fflush(stdout);
    standin.terminate();
    standin.waitForFinished(5000);
    return ok ? 0 : 1;
}
