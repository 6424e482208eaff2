#pragma once

#include "core/async/future.h"

#include <QRect>
#include <QSizeF>

#include <optional>

// Turns the one program window into the small board frame while a board is shown and back
// afterwards. The board frame's size and the size from before it live in the preferences, so
// the frame reopens with its last size, also after a restart. None of the steps fails: a
// problem ends that step quietly.
class BoardDesktopWindowSession {
public:
    static constexpr QSize kBoardMinimum{300, 300};
    static constexpr QSize kMainMinimum{1000, 700};
    // A resize drag reports every few pixels; each write rewrites the whole preferences file.
    static constexpr int kPersistIntervalMs = 400;

    static Future<Unit> enterPrompterWindowFrame();
    static Future<Unit> leavePrompterWindowFrame();
    static Future<Unit> persistPrompterWindowSize();

    // A stored size as the window may take it: none unless both sides are finite and above 0;
    // no larger than the screen's usable area, then at least `minimum`.
    static std::optional<QSizeF> usableSize(const std::optional<QSizeF> &stored,
                                            const QSizeF &minimum, const QRect &screenArea);
    // Board sizes written to the preferences during this run (diagnostics and benchmarks).
    static int boardSizeWrites();
};
