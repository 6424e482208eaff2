#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Helpers for the recogniser tests: the generated tiny model sets and synthetic audio.
namespace SpeechTest {

QString workerProgram();
QString tinyModelDir(const QString &kind = QStringLiteral("none"));
QString tinyTokens(); // the characters of tokens 1, 2, 3 ...
// A full recogniser configuration over the given model folder.
QJsonObject tinyConfig(const QString &kind = QStringLiteral("none"));
QJsonObject configFor(const QString &folder);
// Copies the tiny model where the program looks for its recogniser model under the given
// program-data folder, under the shipped names.
bool installTinyModel(const QString &programData);

// 16 kHz mono signed 16-bit little-endian PCM.
QByteArray tone(int milliseconds, double amplitude = 0.3, double hertz = 440);
QByteArray silence(int milliseconds);
QByteArray clippingNoise(int milliseconds);

// A private PulseAudio server whose default source "tone" (module-sine-source) plays 440 Hz at
// 16 kHz, reached through PULSE_SERVER. The audio system is reached once per process, so it
// must run before anything touches it.
class PulseServer {
public:
    PulseServer() = default;
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;
    ~PulseServer();
    bool start();
    int pactl(const QStringList &arguments);
    // The server's command line (what pactl cannot do, such as ending one recording).
    QString pacmd(const QStringList &arguments);

private:
    QTemporaryDir dir_;
    QProcess server_;
};

} // namespace SpeechTest
