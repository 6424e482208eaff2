/*
 * Returns short text unchanged and cuts longer text through head().
 */
#include "core/utils/text_clip.h"

QString TextClip::head(const QString &text, qsizetype maxChars) {
    if (text.size() <= maxChars)
        return text;
    qsizetype keep = std::max<qsizetype>(0, maxChars);
    // With maxChars 2, "a" plus an emoji (three units) would end in half a pair, so only "a" is
    // kept.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

QString TextClip::forToast(const QString &text) {
    if (text.size() <= kToastChars)
        return text;
    return head(text, kToastChars) + QStringLiteral("…");
}

QString TextClip::forLog(const QString &text) {
    if (text.size() <= kLogChars)
        return text;
    return head(text, kLogChars) + QStringLiteral("…[已截断，共 %1 字符]").arg(text.size());
}
