#pragma once

#include "core/async/future.h"

#include <QSizeF>

#include <optional>

// Remembers the board's window size and the main window's size from before a board session.
class WindowFrameCache {
public:
    static Future<Unit> saveBoardSession(const QSizeF &size);
    static std::optional<QSizeF> loadBoardSession();
    static Future<Unit> saveBeforeBoard(const QSizeF &size);
    static std::optional<QSizeF> loadBeforeBoard();
    static QSizeF clampToMinimum(const QSizeF &size, const QSizeF &minimum);
};
