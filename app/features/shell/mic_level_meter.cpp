/*
 * Turns chunks of 16-bit PCM into smoothed bar heights: onPcm drops chunks that come too soon,
 * takes the loudness of the others from rms and eases each bar towards a rippling target.
 */
#include "features/shell/mic_level_meter.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

MicLevelMeter::MicLevelMeter()
    : levels_(barCount, idleLevel) {}

double MicLevelMeter::rms(const QByteArray &chunk) {
    // Integer division drops an odd last byte.
    const qsizetype samples = chunk.size() / 2;
    if (samples == 0)
        return 0;
    const uchar *bytes = reinterpret_cast<const uchar *>(chunk.constData());
    double sum = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const double sample = qFromLittleEndian<qint16>(bytes + 2 * i);
        sum += sample * sample;
    }
    return std::sqrt(sum / double(samples)) / 32768.0;
}

bool MicLevelMeter::onPcm(const QByteArray &chunk, qint64 nowMs) {
    if (chunk.size() < 2)
        return false;
    if (nowMs - lastUpdateMs_ < minIntervalMs)
        return false; // a skipped chunk's loudness is not kept for later
    lastUpdateMs_ = nowMs;
    const double level = std::clamp(rms(chunk), 0.0, 1.0);
    const double phase = double(nowMs) / 180.0;
    for (int i = 0; i < barCount; ++i) {
        const double wave = std::sin(i * 0.35 + phase) * 0.45 + 0.55;
        // With level 0.25 and wave 1.0 the target is 0.7, so a bar at 0.08 moves to 0.08 * 0.62 +
        // 0.7 * 0.38, about 0.316.
        const double target = std::clamp(level * 2.4 * wave + 0.1, 0.06, 1.0);
        levels_[i] = levels_[i] * 0.62 + target * 0.38;
    }
    return true;
}

void MicLevelMeter::reset() {
    levels_.fill(idleLevel);
}
