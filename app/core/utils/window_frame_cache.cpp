/*
 * Stores two window sizes in local storage, each as a width and a height under its own pair of
 * keys, and reads them back. The save and load methods of a pair must use the same key strings, or
 * a stored size is not found again.
 */
#include "core/utils/window_frame_cache.h"

#include "core/utils/system_ability.h"

namespace {
// Both values in one write: a resize drag writes the board's size a few times a second.
Future<Unit> save(const QString &widthKey, const QString &heightKey, const QSizeF &size) {
    return SystemAbility::saveLocalStorage({{widthKey, size.width()}, {heightKey, size.height()}});
}

// A size counts only when both sides are present and above zero; a lone width gives no size at
// all.
std::optional<QSizeF> load(const QString &widthKey, const QString &heightKey) {
    const auto width = SystemAbility::getLocalStorage<double>(widthKey);
    const auto height = SystemAbility::getLocalStorage<double>(heightKey);
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return QSizeF(*width, *height);
}
} // namespace

Future<Unit> WindowFrameCache::saveBoardSession(const QSizeF &size) {
    return save(QStringLiteral("window_board_session_w"), QStringLiteral("window_board_session_h"), size);
}

std::optional<QSizeF> WindowFrameCache::loadBoardSession() {
    return load(QStringLiteral("window_board_session_w"), QStringLiteral("window_board_session_h"));
}

Future<Unit> WindowFrameCache::saveBeforeBoard(const QSizeF &size) {
    return save(QStringLiteral("window_before_board_w"), QStringLiteral("window_before_board_h"), size);
}

std::optional<QSizeF> WindowFrameCache::loadBeforeBoard() {
    return load(QStringLiteral("window_before_board_w"), QStringLiteral("window_before_board_h"));
}

// Each side is raised on its own: 300x900 with a minimum of 400x600 becomes 400x900.
QSizeF WindowFrameCache::clampToMinimum(const QSizeF &size, const QSizeF &minimum) {
    return size.expandedTo(minimum);
}
