// Course video figures under the current display (Xvfb in CI): the time from making a player
// for a local clip, served by the stand-in process over HTTPS, to its first picture drawn
// (median of fresh players), and the CPU the screen's thread spends while a clip plays.
#include "core/api/tls_trust.h"
#include "core/config/build_settings.h"
#include "features/course_tutorial_page/course_media_kit_player.h"
#include "services/media/media_playback.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
using BenchSupport::startStandin;

// Makes a test picture with a 440 Hz tone, overwriting an existing file. Blocks for up to two
// minutes and returns false when ffmpeg cannot be started, takes longer or ends with an error
// code. The faststart flag moves the index to the front of the file, so a player can begin without
// first fetching the end.
bool makeClip(const QString &path, int seconds) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc=size=640x360:rate=30",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440",
                                            "-t",
                                            QString::number(seconds),
                                            "-c:v",
                                            "mpeg4",
                                            "-q:v",
                                            "5",
                                            "-c:a",
                                            "aac",
                                            "-movflags",
                                            "+faststart",
                                            path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

// Counts CPU time of the calling thread only, so work done by the player in other threads is not
// in it. Seconds and nanoseconds are joined into milliseconds: 2 s and 500,000,000 ns give 2,500.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Runs the event loop, sleeping between events, for `ms`.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir media;
    const QString buildDir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    if (!makeClip(media.filePath(QStringLiteral("clip.mp4")), 30)) {
        std::fprintf(stderr, "ffmpeg made no clip\n");
        return 1;
    }
    QProcess standin;
    const quint16 port =
        startStandin(standin, buildDir,
                     {QStringLiteral("--cert-dir"), QStringLiteral(NORVA_TEST_CA_DIR),
                      QStringLiteral("--media-dir"), media.path()});
    if (!port) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    qputenv("NORVA_EXTRA_CA_FILE", QByteArray(NORVA_TEST_CA_DIR) + "/ca.pem");
    // The certificate variable is set only now, with the application already running, so the
    // settings and then the trust store are read again before the first HTTPS request.
    BuildSettings::reload();
    TlsTrust::reload();
    MediaPlayback::ensureInitialized();
    const QString url = QStringLiteral("https://127.0.0.1:%1/media/clip.mp4").arg(port);

    QWidget window;
    window.resize(800, 450);
    window.show();
    QList<double> firstPictureMs;
    for (int run = 0; run < 7; ++run) {
        // The clock starts before the player is built, so making it, connecting and decoding all
        // count towards the first picture.
        QElapsedTimer clock;
        clock.start();
        auto *player = new CourseMediaKitPlayer(url, &window);
        player->setGeometry(window.rect());
        player->show();
        // Stays -1 until the first picture comes. A run that reaches the ten-second deadline is
        // recorded with this value, which would then show as the minimum.
        double shown = -1;
        QObject::connect(player, &CourseMediaKitPlayer::firstPicture, player,
                         [&] { shown = clock.nsecsElapsed() / 1e6; });
        QDeadlineTimer deadline(10000);
        // Events are handled in short turns, so both the picture and the deadline are noticed soon
        // after they come.
        while (shown < 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        firstPictureMs << shown;
        // Each of the first six players is removed before the next is made, so they do not
        // compete. The seventh stays for the playback measurement.
        if (run < 6)
            delete player;
    }
    std::sort(firstPictureMs.begin(), firstPictureMs.end());
    std::printf("first picture of a local clip over HTTPS: median %.0f ms (min %.0f, max %.0f, "
                "%lld runs)\n",
                firstPictureMs.at(firstPictureMs.size() / 2), firstPictureMs.first(),
                firstPictureMs.last(), qint64(firstPictureMs.size()));

    // The last player goes on playing: 10 s of 640 x 360 at 30 frames per second, drawn at
    // 800 x 450.
    wait(1000);
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuMs();
    wait(10000);
    // The wait sleeps between events and sleeping uses no CPU time, so the difference is the work
    // this thread really did.
    const double cpu = threadCpuMs() - cpuBefore;
    // The share is taken from the real elapsed time, not from the nominal 10,000 ms. For example,
    // 500 ms of CPU over 10,000 ms prints as 5.0%.
    std::printf("playback: screen thread CPU %.1f%% of one core over %.1f s\n",
                100.0 * cpu / double(wall.elapsed()), wall.elapsed() / 1000.0);
    standin.terminate();
    // The process is given time to end before its QProcess object is destroyed.
    standin.waitForFinished(3000);
    return 0;
}
