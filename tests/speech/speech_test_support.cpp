#include "speech_test_support.h"

#include "services/sherpa_recognizer_settings.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtEndian>

#include <cmath>

namespace SpeechTest {

QString workerProgram() {
    return qEnvironmentVariable("NORVA_ASR_WORKER");
}

QString tinyModelDir(const QString &kind) {
    return QDir(qEnvironmentVariable("NORVA_TINY_MODELS")).filePath(kind);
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

QByteArray clippingNoise(int milliseconds) {
    QRandomGenerator rng(7);
    return samples(milliseconds, [&](int) { return rng.bounded(2) ? 1.0 : -1.0; });
}

} // namespace SpeechTest
