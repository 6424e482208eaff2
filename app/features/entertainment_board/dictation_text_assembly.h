#pragma once

#include <QString>

#include <map>

namespace XunFei {
struct Result;
}

// The text of one dictation, assembled from the service's result frames with its dynamic
// correction: each frame's text is kept under its serial number `sn`; a frame whose `pgs` is
// "rpl" first removes the texts whose serial numbers lie within its `rg` (both ends included,
// in either order). The text is everything kept, in order of serial number. A frame without
// `sn` follows the last one; a frame without words replaces nothing unless it says "rpl".
class DictationTextAssembly {
public:
    // At most this many frames are kept; the oldest go first.
    static constexpr int kMaxFrames = 1024;

    void reset() { texts_.clear(); }
    void take(const XunFei::Result &result);
    QString text() const;
    bool isEmpty() const { return texts_.empty(); }

    // The frame's own text: the first candidate's word of every word slot, in order.
    static QString frameText(const XunFei::Result &result);

private:
    qint64 nextSerial() const;

    std::map<qint64, QString> texts_;
};
