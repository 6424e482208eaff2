#pragma once

#include <QByteArray>
#include <QList>

// The level meter's numbers: 28 bar heights that rise with the loudness of the microphone's
// 16-bit PCM and ripple in a travelling sine wave. At most one update per 40 ms.
class MicLevelMeter {
public:
    static constexpr int barCount = 28;
    static constexpr double idleLevel = 0.08;
    static constexpr qint64 minIntervalMs = 40;

    MicLevelMeter();

    const QList<double> &levels() const { return levels_; }
    qint64 lastUpdateMs() const { return lastUpdateMs_; }

    // The RMS of a chunk's whole 16-bit little-endian samples, as a fraction of full scale.
    static double rms(const QByteArray &chunk);
    // Feeds one chunk taken at `nowMs`; true when the bars changed (and should be drawn).
    bool onPcm(const QByteArray &chunk, qint64 nowMs);
    // Every bar back to the idle level.
    void reset();

private:
    QList<double> levels_;
    qint64 lastUpdateMs_ = 0;
};
