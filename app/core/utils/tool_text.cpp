/*
 * Prepares text and durations for display, with each method a pure function of its argument. Line
 * breaks and spaces are thinned out, surrogates are removed, long text is cut into chunks, and
 * seconds become a label in hours, minutes and seconds. All lengths count UTF-16 units, so an
 * emoji outside the basic plane counts as two.
 */
#include "core/utils/tool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int boardChunkUnits = 500;

// Sets length to the units to skip, so that \r\n counts as one break and not two. The index must
// lie inside the text.
bool isLineBreakAt(const QString &text, qsizetype i, qsizetype &length) {
    if (text[i] == u'\r') {
        length = (i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        return true;
    }
    length = 1;
    return text[i] == u'\n';
}

// Euclidean remainder, so that a negative duration still gives components in range.
double euclideanRemainder(double value, double divisor) {
    const double r = std::fmod(value, divisor);
    return r < 0 ? r + divisor : r;
}

// Casting a double outside the integer's range is undefined, so huge values are clamped first;
// half the maximum stays clear of rounding at the limit.
qint64 truncated(double value) {
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 2);
    return qint64(std::trunc(std::clamp(value, -limit, limit)));
}

} // namespace

// A chunk ends at a newline, which becomes a space, or at 500 units: 1200 units without a break
// give chunks of 500, 500 and 200. Only the unfinished last chunk is trimmed.
QStringList Tool::splitText(const QString &text) {
    QStringList chunks;
    QString buffer;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // A cut never falls between the two halves of a surrogate pair: the chunk closes one
        // unit early instead, so no emoji is drawn as two broken glyphs.
        if (buffer.size() == boardChunkUnits - 1 && unit.isHighSurrogate() && i + 1 < text.size() &&
            text[i + 1].isLowSurrogate()) {
            chunks.append(buffer);
            buffer.clear();
        }
        buffer += unit;
        if (unit == u'\n' || buffer.size() == boardChunkUnits) {
            chunks.append(buffer.replace(u'\n', u' '));
            buffer.clear();
        }
    }
    if (!buffer.isEmpty())
        chunks.append(buffer.trimmed());
    return chunks;
}

QString Tool::cleanString(const QString &text) {
    QString clean;
    clean.reserve(text.size());
    for (QChar unit : text) {
        if (!unit.isSurrogate())
            clean += unit;
    }
    return clean;
}

QString Tool::filterExtraNewlines(const QString &text) {
    QString lines;
    lines.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 0;
        if (!isLineBreakAt(text, i, length)) {
            lines += text[i++];
            continue;
        }
        const qsizetype runStart = i;
        int breaks = 0;
        while (i < text.size() && isLineBreakAt(text, i, length)) {
            i += length;
            ++breaks;
        }
        // Runs of one or two breaks keep their original characters; three or more shrink to two,
        // so "a\r\n\r\n\r\nb" becomes "a\n\nb".
        lines += breaks >= 3 ? QStringLiteral("\n\n") : text.sliced(runStart, i - runStart);
    }

    QString spaced;
    spaced.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size();) {
        if (lines[i] != u' ') {
            spaced += lines[i++];
            continue;
        }
        const qsizetype runStart = i;
        while (i < lines.size() && lines[i] == u' ')
            ++i;
        spaced += QString(std::min<qsizetype>(i - runStart, 2), u' ');
    }
    return spaced;
}

// Leading zero parts are left out, later ones are kept: 3725 gives 1, 2 and 5, while 3600 gives 1,
// 0 and 0. Fractions are dropped, and NaN or infinity counts as zero.
QString Tool::constructTime(double seconds) {
    if (!std::isfinite(seconds))
        seconds = 0;
    const qint64 hours = truncated(seconds / 3600);
    const qint64 minutes = truncated(euclideanRemainder(seconds, 3600) / 60);
    const qint64 secs = truncated(euclideanRemainder(seconds, 60));
    if (hours != 0)
        return QStringLiteral("%1时%2分%3秒").arg(hours).arg(minutes).arg(secs);
    if (minutes != 0)
        return QStringLiteral("%1分%2秒").arg(minutes).arg(secs);
    if (secs != 0)
        return QStringLiteral("%1秒").arg(secs);
    return QStringLiteral("0秒");
}
