/*
 * Keeps an ordered map from serial number to text, which take() edits and text() joins. Because
 * the map sorts by serial number, frames may arrive out of order.
 */
#include "features/entertainment_board/dictation_text_assembly.h"

#include "services/model_xun_fei_iat.h"

#include <limits>

QString DictationTextAssembly::frameText(const XunFei::Result &result) {
    QString text;
    if (!result.ws)
        return text;
    for (const XunFei::Ws &slot : *result.ws) {
        if (slot.cw && !slot.cw->isEmpty() && slot.cw->first().w)
            text += *slot.cw->first().w;
    }
    return text;
}

void DictationTextAssembly::take(const XunFei::Result &result) {
    const bool replaces = result.pgs && *result.pgs == QLatin1String("rpl");
    if (replaces && result.rg && result.rg->size() >= 2) {
        const qint64 from = qMin(result.rg->at(0), result.rg->at(1));
        const qint64 to = qMax(result.rg->at(0), result.rg->at(1));
        // With serials 1 to 5 kept, an rg of [4, 2] gives from 2 and to 4: entries 2, 3 and 4 go,
        // 1 and 5 stay.
        texts_.erase(texts_.lower_bound(from), texts_.upper_bound(to));
    }
    const QString text = frameText(result);
    const qint64 serial = result.sn ? *result.sn : nextSerial();
    if (text.isEmpty() && !replaces)
        return; // nothing to say: keep what this serial number holds
    // A correction without words is stored as an empty text, so isEmpty() is false after it.
    texts_[serial] = text;
    while (texts_.size() > size_t(kMaxFrames))
        texts_.erase(texts_.begin());
}

qint64 DictationTextAssembly::nextSerial() const {
    if (texts_.empty())
        return 1;
    const qint64 last = texts_.rbegin()->first;
    // At the largest qint64 the last number is used again, since adding one would overflow.
    return last == std::numeric_limits<qint64>::max() ? last : last + 1;
}

QString DictationTextAssembly::text() const {
    QString joined;
    for (const auto &[serial, text] : texts_)
        joined += text;
    return joined;
}
