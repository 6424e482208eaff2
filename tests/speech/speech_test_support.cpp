/*
 * Builds what the recogniser tests run on: paths taken from environment variables, recogniser
 * configurations over a model folder, synthetic audio and a private PulseAudio daemon. The audio
 * makers share one sample loop, so they agree on rate, width and clipping. The daemon keeps its
 * files in a temporary folder, and its address is put into this process's environment, where child
 * programs started later pick it up.
 */
#include "speech_test_support.h"

#include "services/sherpa_recognizer_settings.h"
#include "services/sherpa_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <cmath>

namespace SpeechTest {

QString workerProgram() {
    return qEnvironmentVariable("NORVA_ASR_WORKER");
}

QString tinyModelDir(const QString &kind) {
    return QDir(qEnvironmentVariable("NORVA_TINY_MODELS")).filePath(kind);
}

// QFile::copy does not overwrite, so a second install into the same folder returns false. A
// failure part way leaves the files already copied in place.
bool installTinyModel(const QString &programData) {
    const QDir target(QDir(programData).filePath(QStringLiteral("norva_desk/asr_models")));
    if (!QDir().mkpath(target.path()))
        return false;
    const QDir tiny(tinyModelDir());
    const QList<QPair<QString, QString>> files{{SherpaModelAssets::encoder, "encoder.onnx"},
                                               {SherpaModelAssets::decoder, "decoder.onnx"},
                                               {SherpaModelAssets::joiner, "joiner.onnx"},
                                               {SherpaModelAssets::tokens, "tokens.txt"}};
    for (const auto &[asset, name] : files)
        if (!QFile::copy(tiny.filePath(name), target.filePath(QFileInfo(asset).fileName())))
            return false;
    return true;
}

QString tinyTokens() {
    return qEnvironmentVariable("NORVA_TINY_TOKENS");
}

QJsonObject configFor(const QString &folder) {
    SherpaRecognizerSettings s;
    const QDir dir(folder);
    s.encoder = dir.filePath("encoder.onnx");
    s.decoder = dir.filePath("decoder.onnx");
    s.joiner = dir.filePath("joiner.onnx");
    s.tokens = dir.filePath("tokens.txt");
    return s.toJson();
}

QJsonObject tinyConfig(const QString &kind) {
    return configFor(tinyModelDir(kind));
}

namespace {
// Calls value once per sample index and clamps the result before scaling it by 32768. The upper
// limit is 32767/32768 because a full 1.0 would give 32768, one more than qint16 holds; -1.0 gives
// exactly -32768. At 16 samples a millisecond, 100 ms makes 1600 samples, or 3200 bytes.
QByteArray samples(int milliseconds, const std::function<double(int)> &value) {
    const int count = milliseconds * 16;
    QByteArray pcm(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(
            qint16(std::lround(std::clamp(value(i), -1.0, 32767.0 / 32768) * 32768)),
            pcm.data() + 2 * i);
    return pcm;
}
} // namespace

QByteArray tone(int milliseconds, double amplitude, double hertz) {
    return samples(milliseconds,
                   [&](int i) { return amplitude * std::sin(2 * M_PI * hertz * i / 16000.0); });
}

QByteArray silence(int milliseconds) {
    return samples(milliseconds, [](int) { return 0.0; });
}

// The fixed seed gives the same noise on every run. Samples jump between 32767 and -32768.
QByteArray clippingNoise(int milliseconds) {
    QRandomGenerator rng(7);
    return samples(milliseconds, [&](int) { return rng.bounded(2) ? 1.0 : -1.0; });
}

} // namespace SpeechTest

namespace SpeechTest {

bool PulseServer::start() {
    const QString socket = dir_.filePath("native");
    QFile script(dir_.filePath("default.pa"));
    script.open(QIODevice::WriteOnly);
    script.write(
        QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                       "load-module module-cli-protocol-unix\n"
                       "load-module module-sine-source source_name=tone rate=16000 "
                       "frequency=440\n"
                       "set-default-source tone\n")
            .arg(socket)
            .toUtf8());
    script.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir_.path());
    env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    env.insert("PULSE_RUNTIME_PATH", dir_.filePath("run"));
    env.insert("PULSE_STATE_PATH", dir_.filePath("state"));
    server_.setProcessEnvironment(env);
    // -n skips the default startup script and -F runs the one written above; an idle time of -1
    // keeps the server up while no client is connected.
    server_.start("pulseaudio",
                  {"-n", "-F", script.fileName(), "--daemonize=no", "--exit-idle-time=-1",
                   "--disable-shm=yes", "--log-target=stderr"});
    if (!server_.waitForStarted())
        return false;
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    QDeadlineTimer deadline(10000);
    // A started process has not necessarily opened its socket yet, so wait up to 10 s for the file
    // to appear.
    while (!QFile::exists(socket) && !deadline.hasExpired())
        QTest::qWait(20);
    return QFile::exists(socket);
}

int PulseServer::pactl(const QStringList &arguments) {
    return QProcess::execute("pactl", arguments);
}

// pacmd looks for the server's control socket in the runtime folder, not through PULSE_SERVER, so
// it needs the same folder that start() gave the server.
QString PulseServer::pacmd(const QStringList &arguments) {
    QProcess pacmd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_RUNTIME_PATH", dir_.filePath("run"));
    pacmd.setProcessEnvironment(env);
    pacmd.start("pacmd", arguments);
    pacmd.waitForFinished(10000);
    return QString::fromUtf8(pacmd.readAllStandardOutput());
}

PulseServer::~PulseServer() {
    // Ends the server before dir_ is destroyed, since its socket and state lie in that folder.
    server_.kill();
    server_.waitForFinished(5000);
}

} // namespace SpeechTest
