/*
 * Collects text pieces in pending_ and passes them to the sink in batches, driven by one
 * single-shot timer. append stores a piece and restarts the timer through schedule(); the timeout
 * or a direct call runs flushNow, which empties the buffer.
 */
#include "features/entertainment_board/stream_text_buffer.h"

#include "core/utils/clock.h"

StreamTextBuffer::StreamTextBuffer(QObject *parent)
    : QObject(parent)
    , timer_(new ClockTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &ClockTimer::timeout, this, &StreamTextBuffer::flushNow);
}

void StreamTextBuffer::appendKeepingTail(QString &text, const QString &piece, qsizetype limit) {
    text += piece;
    if (text.size() <= limit)
        return;
    // With a limit of 20000, a text of 20020 loses 20 characters, or 21 if the cut would leave
    // half a pair in front.
    qsizetype cut = text.size() - limit;
    if (cut < text.size() && text.at(cut).isLowSurrogate())
        ++cut;
    text.remove(0, cut);
}

void StreamTextBuffer::append(const QString &piece) {
    if (piece.isEmpty())
        return;
    if (pending_.isEmpty())
        oldestPieceMs_ = Clock::instance().monotonicMs();
    appendKeepingTail(pending_, piece);
    if (!isFlushing_) // a running hand-over takes the new piece with it
        schedule();
}

// Restarts the quiet period, but never past the latest moment for the oldest held piece.
void StreamTextBuffer::schedule() {
    // If the oldest piece has waited 70 ms, 30 remain, so the timer gets 30 instead of 50.
    const qint64 waited = Clock::instance().monotonicMs() - oldestPieceMs_;
    const qint64 left = qMax<qint64>(0, kMaxDelayMs - waited);
    timer_->start(int(qMin<qint64>(kQuietMs, left)));
}

bool StreamTextBuffer::hasPendingFlush() const {
    return timer_->isActive();
}

void StreamTextBuffer::flushNow() {
    timer_->stop();
    if (isFlushing_)
        return;
    isFlushing_ = true;
    while (!pending_.isEmpty()) {
        // pending_ is emptied before the sink runs, so a piece appended from within the sink is
        // kept for the next round.
        const QString text = std::exchange(pending_, QString());
        if (sink_)
            sink_(text);
    }
    isFlushing_ = false;
}

void StreamTextBuffer::clear() {
    timer_->stop();
    pending_.clear();
    isFlushing_ = false;
}
