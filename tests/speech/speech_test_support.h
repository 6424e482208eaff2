#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Helpers for the recogniser tests: the generated tiny model sets and synthetic audio.
namespace SpeechTest {

QString workerProgram();
QString tinyModelDir(const QString &kind = QStringLiteral("none"));
QString tinyTokens(); // the characters of tokens 1, 2, 3 ...
// A full recogniser configuration over the given model folder.
QJsonObject tinyConfig(const QString &kind = QStringLiteral("none"));
QJsonObject configFor(const QString &folder);

// 16 kHz mono signed 16-bit little-endian PCM.
QByteArray tone(int milliseconds, double amplitude = 0.3, double hertz = 440);
QByteArray silence(int milliseconds);
QByteArray clippingNoise(int milliseconds);

} // namespace SpeechTest
