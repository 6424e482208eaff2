#pragma once

#include <QString>

class BoardBottomBarAction;
class BoardViewModel;

// The play/pause and loop chips that lead both boards' bottom bars.
namespace BoardPlaybackChips {
inline const QString playLabel = QStringLiteral("开始滚动");
inline const QString loopLabel = QStringLiteral("循环");

// Shows the engine's state on the two chips: red "暂停滚动" while playing, green "开始滚动"
// otherwise; loop lit while on. Both hide while the board follows the voice.
void show(BoardBottomBarAction &play, BoardBottomBarAction &loop, const BoardViewModel &engine);
} // namespace BoardPlaybackChips
