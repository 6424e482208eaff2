/*
 * Maps the engine's playing, loop and voice-following state onto the two chips; it keeps nothing,
 * so it has to run again after a state change.
 */
#include "widgets/board/board_playback_chips.h"

#include "features/phrases_page/board/board_view_model.h"
#include "widgets/board/board_bottom_bar.h"

namespace {
constexpr QRgb kPlayRed = 0xFFFF5A5F;
constexpr QRgb kPlayGreen = 0xFF30DC9B;
} // namespace

void BoardPlaybackChips::show(BoardBottomBarAction &play, BoardBottomBarAction &loop,
                              const BoardViewModel &engine) {
    const bool following = engine.isAI();
    const bool playing = engine.playerState() == PlayerState::playing;
    // Active in both states, so only the text and the colour tell playing from stopped.
    play.setLook(playing ? QStringLiteral("暂停滚动") : playLabel,
                 QColor::fromRgba(playing ? kPlayRed : kPlayGreen), true);
    play.setVisible(!following);
    loop.setLook(loopLabel, engine.isLoop() ? QColor::fromRgba(kPlayGreen) : QColor(Qt::white),
                 engine.isLoop());
    loop.setVisible(!following);
}
