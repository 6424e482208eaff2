/*
 * Shrinks the program window to the board frame and later gives it back its earlier size and
 * maximised state. One shared SessionState joins the three steps: entering resets it, saves the
 * main size and applies the last board size; resize reports then put the newest size in `pending`;
 * leaving flushes that size before restoring the main window. Reports are accepted only between
 * entering and leaving, and writes within one visit are spaced by kPersistIntervalMs, with a timer
 * for the last one.
 */
#include "features/phrases_page/board/board_desktop_window_session.h"

#include "core/utils/clock.h"
#include "core/utils/window_frame_cache.h"
#include "core/window/window_manager.h"

#include <cmath>

namespace {

// Between entering and leaving a board: the board size not yet written and when the last
// write happened, so that a resize drag writes a few times a second instead of per event.
class SessionState : public QObject {
public:
    // Allocated once and never deleted, so no QObject is destroyed during static destruction at
    // program exit.
    static SessionState &instance() {
        static SessionState *state = new SessionState;
        return *state;
    }

    bool active = false;
    // A main window maximised before the board is maximised again after it.
    bool mainWasMaximized = false;
    std::optional<QSizeF> pending;
    std::optional<qint64> lastWriteMs;
    // Counts for the whole run; reset() leaves it alone.
    int writes = 0;

    Future<Unit> writePending() {
        // A write by any path cancels the waiting timer, which would otherwise fire with nothing
        // left to save.
        if (trailing_)
            trailing_->stop();
        if (!pending)
            return Future<Unit>::ready(Unit{});
        const QSizeF size = *pending;
        pending.reset();
        lastWriteMs = Clock::instance().monotonicMs();
        ++writes;
        return WindowFrameCache::saveBoardSession(size);
    }

    void writeLater(int ms) {
        if (!trailing_) {
            trailing_ = new ClockTimer(this);
            trailing_->setSingleShot(true);
            connect(trailing_, &ClockTimer::timeout, this, [this] { writePending(); });
        }
        // A running timer is not restarted, or a steady drag would postpone the write again and
        // again. When it fires it saves whatever `pending` holds by then, not the size that
        // started it.
        if (!trailing_->isActive())
            trailing_->start(ms);
    }

    // A timer follows the clock installed when it was made: one per visit.
    void reset() {
        // Drops an unsaved size too, so writePending() has to run first where that size matters.
        delete trailing_;
        trailing_ = nullptr;
        pending.reset();
        lastWriteMs.reset();
    }

private:
    ClockTimer *trailing_ = nullptr;
};

// Only a window in its normal state has a size worth keeping.
bool inNormalState(const WindowManager &manager) {
    return !manager.isFullScreen() && !manager.isMaximized() && !manager.isMinimized();
}

// An invalid window size becomes an empty QSizeF, which callers test with isEmpty().
QSizeF currentSize(const WindowManager &manager) {
    const QSize size = manager.getSize();
    return size.isValid() ? QSizeF(size) : QSizeF();
}

QSize toWindowSize(const QSizeF &size) {
    return QSize(int(std::lround(size.width())), int(std::lround(size.height())));
}

} // namespace

std::optional<QSizeF> BoardDesktopWindowSession::usableSize(const std::optional<QSizeF> &stored,
                                                            const QSizeF &minimum,
                                                            const QRect &screenArea) {
    if (!stored)
        return std::nullopt;
    const qreal width = stored->width();
    const qreal height = stored->height();
    // NaN compares false with everything, so `<= 0` alone would let it through.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::nullopt;
    QSizeF size(width, height);
    // The screen limit comes before the minimum, so the minimum wins on a conflict: 2000x200 on a
    // 1366x728 area becomes 1366x200, then 1366x300 with the board minimum.
    if (screenArea.isValid())
        size = size.boundedTo(QSizeF(screenArea.size()));
    return WindowFrameCache::clampToMinimum(size, minimum);
}

int BoardDesktopWindowSession::boardSizeWrites() {
    return SessionState::instance().writes;
}

Future<Unit> BoardDesktopWindowSession::enterPrompterWindowFrame() {
    WindowManager &manager = WindowManager::instance();
    SessionState &state = SessionState::instance();
    const QSizeF before = currentSize(manager);
    if (before.isEmpty())
        return Future<Unit>::ready(Unit{});
    state.reset();
    state.active = true;
    // Has to be read before unmaximize() below changes the answer.
    state.mainWasMaximized = manager.isMaximized();
    if (inNormalState(manager))
        WindowFrameCache::saveBeforeBoard(before);
    // The frame is a small window over the streaming software, never a full or maximised one.
    if (manager.isFullScreen())
        manager.setFullScreen(false);
    if (manager.isMaximized())
        manager.unmaximize();
    manager.setTitleBarStyle(true, false);
    // Lowered before the resize, since the main window's 1000x700 minimum is larger than a small
    // board frame.
    manager.setMinimumSize(kBoardMinimum);
    const std::optional<QSizeF> board = usableSize(
        WindowFrameCache::loadBoardSession(), QSizeF(kBoardMinimum), manager.availableScreenArea());
    if (board)
        manager.setSize(toWindowSize(*board));
    // Saves the size the window reports, which may differ from the one requested. This write also
    // starts the interval for the first resize reports.
    state.pending = currentSize(manager);
    return state.writePending();
}

Future<Unit> BoardDesktopWindowSession::leavePrompterWindowFrame() {
    WindowManager &manager = WindowManager::instance();
    SessionState &state = SessionState::instance();
    // The last size of a resize drag that is still held back.
    const Future<Unit> flushed = state.writePending();
    // Cleared before the window grows back, so that the main window's size is not saved as a board
    // size.
    state.active = false;
    state.reset();
    if (manager.isFullScreen())
        manager.setFullScreen(false);
    manager.setTitleBarStyle(true, true);
    manager.setMinimumSize(kMainMinimum);
    // If the board was entered from a maximised window, nothing was saved on that entry and an
    // older stored size applies.
    const std::optional<QSizeF> main = usableSize(
        WindowFrameCache::loadBeforeBoard(), QSizeF(kMainMinimum), manager.availableScreenArea());
    if (main)
        manager.setSize(toWindowSize(*main));
    manager.center();
    // Maximising comes last, so the normal size is already set underneath. The exchange clears the
    // flag for the next leave.
    if (std::exchange(state.mainWasMaximized, false))
        manager.maximize();
    return flushed;
}

Future<Unit> BoardDesktopWindowSession::persistPrompterWindowSize() {
    WindowManager &manager = WindowManager::instance();
    SessionState &state = SessionState::instance();
    if (!state.active || !inNormalState(manager))
        return Future<Unit>::ready(Unit{});
    const QSizeF size = currentSize(manager);
    if (size.isEmpty())
        return Future<Unit>::ready(Unit{});
    state.pending = size;
    const qint64 now = Clock::instance().monotonicMs();
    // With the last write at 1000 ms and a report at 1150, `since` is 150 and the timer runs 250
    // ms, to 1400. Without an earlier write the full interval counts as elapsed and the size is
    // saved at once.
    const qint64 since = state.lastWriteMs ? now - *state.lastWriteMs : kPersistIntervalMs;
    if (since >= kPersistIntervalMs)
        return state.writePending();
    state.writeLater(int(kPersistIntervalMs - since));
    return Future<Unit>::ready(Unit{});
}
