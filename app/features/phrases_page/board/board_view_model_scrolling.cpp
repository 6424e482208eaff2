// Constant-speed scrolling: the frame loop, pause, steps and the interaction board's second list.
#include "features/phrases_page/board/board_view_model.h"

#include "core/utils/clock.h"
#include "services/prompter_text_algorithm.h"

#include <algorithm>

namespace {

constexpr int kPixelStepMs = 100;
constexpr int kYuleStartDelayMs = 500;

// The offset after one frame: the speed never counts below 1 pixel per second.
qreal advanced(qreal offset, qint64 elapsedUs, double speed, qreal maxExtent) {
    // A speed of 0 still moves the text by 1 pixel per second. At offset 100 and speed 50, a frame
    // of 20000 microseconds gives 100 + 0.02 * 50 = 101, limited to the scrollable range.
    const double pixelsPerSecond = std::max(speed, 1.0);
    return std::clamp(offset + qreal(elapsedUs) / 1000000.0 * pixelsPerSecond, qreal(0),
                      std::max(maxExtent, qreal(0)));
}

} // namespace

// Starts the frame loop: scheduleTick asks for a frame, onFrameTick moves the list and asks for
// the next. In AI mode speech moves the text, so this does nothing.
void BoardViewModel::play() {
    if (closed_ || isAI_ || !scrollController_.hasClients())
        return;
    beforeFirstPlay_ = false;
    playerState_ = PlayerState::playing;
    // Ties the loop to a new generation. pause() raises the counter, so a frame requested earlier
    // no longer matches and moves nothing.
    tickGeneration_ = ++_playGeneration;
    _ticking = true;
    // Without a previous time the first frame just takes its timestamp; otherwise the whole pause
    // would count as elapsed time and the text would leap.
    _lastTickTime.reset();
    emit changed();
    scheduleTick();
    if (_isYuleRemote)
        sendRemote(QStringLiteral("play"));
}

void BoardViewModel::pause() {
    if (closed_ || isAI_)
        return;
    ++_playGeneration;
    _ticking = false;
    // Keeps the real offset, since animatePixelStep counts its next step from lastOffset_.
    if (scrollController_.hasClients())
        lastOffset_ = scrollController_.offset();
    playerState_ = PlayerState::pause;
    emit changed();
    if (_isYuleRemote)
        sendRemote(QStringLiteral("pause"));
}

void BoardViewModel::scheduleTick() {
    scrollController_.requestFrame();
}

// Moves the list by the time passed since the last frame, so the speed does not depend on the
// frame rate.
void BoardViewModel::onFrameTick(qint64 timestampUs) {
    if (closed_ || !_ticking || playerState_ != PlayerState::playing ||
        tickGeneration_ != _playGeneration || !scrollController_.hasClients())
        return;
    const std::optional<qint64> previous = _lastTickTime;
    _lastTickTime = timestampUs;
    if (previous) {
        const qreal maxExtent = scrollController_.maxScrollExtent();
        const qreal offset =
            advanced(scrollController_.offset(), timestampUs - *previous, speedValue_, maxExtent);
        lastOffset_ = offset;
        scrollController_.jumpTo(offset);
        // At the end the loop stops by not asking for another frame. With looping on, it goes to
        // the top and clears the time, so the first frame there again just takes its timestamp.
        if (offset >= maxExtent) {
            if (!isLoop_) {
                _ticking = false;
                return;
            }
            lastOffset_ = 0;
            scrollController_.jumpTo(0);
            _lastTickTime.reset();
        }
    }
    scheduleTick();
}

// Steps by characters in AI mode and by pixels otherwise. The future completes with the scroll, or
// at once when there is no list.
Future<Unit> BoardViewModel::forwardOrBack(int delta, std::optional<int> step,
                                           std::optional<int> timeMs) {
    if (closed_ || !scrollController_.hasClients())
        return Future<Unit>::ready(Unit{});
    if (isAI_) {
        // Here delta gives the direction alone and step the distance, doubled: step 5 moves index
        // 100 to 110 or 90. Delta 0 counts as backwards, so restoreReadPosition passes step 0 as
        // well and keeps its place.
        const int characters = 2 * step.value_or(kDefaultCharacterStep);
        setCurrentIndex(delta > 0 ? currentIndex_ + characters : currentIndex_ - characters);
        // The phone hears of the step before this side redraws for it.
        if (_isYuleRemote)
            sendRemote(QStringLiteral("current_match_index"), currentIndex_);
        emit changed();
        return scrollIfNeeded(currentIndex_, timeMs);
    }
    Future<Unit> stepped = animatePixelStep(delta);
    // A zero step has no direction to announce, so nothing is sent.
    if (_isYuleRemote && delta != 0)
        sendRemote(delta < 0 ? QStringLiteral("fast_forward") : QStringLiteral("fast_backward"));
    return stepped;
}

// Moves delta pixels from lastOffset_. During playback the loop is paused first, because its own
// jumps would work against the animation, and play() resumes it after the step unless the board
// has closed.
Future<Unit> BoardViewModel::animatePixelStep(int delta) {
    const qreal target = lastOffset_ + delta;
    if (playerState_ != PlayerState::playing)
        return scrollController_.animateTo(target, kPixelStepMs);
    pause();
    Future<Unit> done;
    scrollController_.animateTo(target, kPixelStepMs)
        .then(this, [this, done](const Result<Unit> &) {
            if (!closed_)
                play();
            done.complete(Unit{});
        });
    return done;
}

// Restarts the second list from the top after a short delay. The future completes even if the
// board closed or the list vanished meanwhile and nothing started.
Future<Unit> BoardViewModel::playYule() {
    _pauseYule();
    if (yuleScrollController_.hasClients())
        yuleScrollController_.jumpTo(0);
    Future<Unit> started;
    Clock::delay(kYuleStartDelayMs, this).then(this, [this, started](const Result<Unit> &) {
        if (!closed_ && yuleScrollController_.hasClients()) {
            // A generation of its own keeps this loop independent: pausing the main list does not
            // stop it.
            yuleTickGeneration_ = ++_yuleGeneration;
            _yuleTicking = true;
            _yuleLastTickTime.reset();
            yuleScrollController_.requestFrame();
        }
        started.complete(Unit{});
    });
    return started;
}

void BoardViewModel::_pauseYule() {
    ++_yuleGeneration;
    _yuleTicking = false;
}

// Works like onFrameTick and shares speedValue_ with it, but keeps its own time and flag. It stops
// at the end whether or not isLoop_ is set.
void BoardViewModel::onYuleFrameTick(qint64 timestampUs) {
    if (closed_ || !_yuleTicking || yuleTickGeneration_ != _yuleGeneration ||
        !yuleScrollController_.hasClients())
        return;
    const std::optional<qint64> previous = _yuleLastTickTime;
    _yuleLastTickTime = timestampUs;
    if (previous) {
        const qreal maxExtent = yuleScrollController_.maxScrollExtent();
        const qreal offset = advanced(yuleScrollController_.offset(), timestampUs - *previous,
                                      speedValue_, maxExtent);
        yuleScrollController_.jumpTo(offset);
        if (offset >= maxExtent) {
            _yuleTicking = false;
            return;
        }
    }
    yuleScrollController_.requestFrame();
}
