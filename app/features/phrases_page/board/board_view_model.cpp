/*
 * Loads a script into the board, keeps its read position within the text, maps keys to board
 * actions and shuts the board down. A loaded item passes through applyWordItem() into
 * _initAISplitText(), which cuts the text into segments and, in speech following, sets up the
 * matcher. closeModelView() sets closed_, after which reset() and handleOnKeyEvent() return at
 * once and the destructor has nothing left to stop.
 */
#include "features/phrases_page/board/board_view_model.h"

#include "core/utils/log_utils.h"
#include "core/utils/shell_shortcut_prefs.h"
#include "services/prompter_text_algorithm.h"
#include "services/sherpa_asr_isolate.h"

#include <algorithm>

BoardViewModel::BoardViewModel(TavrinSettingProvider *tavrinSettingProvider, PrompterType mode,
                               RemoteProvider *remoteProvider, SetProvider *setProvider,
                               UserInfoProvider *userInfoProvider, qint64 id,
                               BoardViewModelFlags flags, QObject *parent)
    : QObject(parent)
    , _tavrinSettingProvider(tavrinSettingProvider)
    , _mode(mode)
    , _remoteProvider(remoteProvider)
    , _setProvider(setProvider)
    , _userInfoProvider(userInfoProvider)
    , _isOfficial(flags.isOfficial)
    , _isYuleRemote(flags.isYuleRemote)
    , id_(id) {
    // Manual scrolling moves the starting point of the next step.
    connect(&scrollController_, &BoardScrollController::offsetChanged, this,
            [this](qreal offset) { lastOffset_ = offset; });
    connect(&scrollController_, &BoardScrollController::frameTick, this,
            &BoardViewModel::onFrameTick);
    connect(&yuleScrollController_, &BoardScrollController::frameTick, this,
            &BoardViewModel::onYuleFrameTick);
}

BoardViewModel::~BoardViewModel() {
    // A board left without its exit button still lets go of the microphone and the worker.
    if (!closed_ && (_asr || _micStream || pendingOpen_))
        closeAI();
    if (!closed_)
        stopVoiceSearchCapture();
}

void BoardViewModel::_initAISplitText(const QString &text) {
    script_ = BoardScriptSegments::prepare(text);
    // The new text may be shorter than the old one: position 120 in a text of 80 becomes 80. This
    // comes before the matcher is set up, so the index is already in range by then.
    currentIndex_ = std::clamp(currentIndex_, 0, int(script_.content().size()));
    emit changed();
    if (isAI_)
        _initMatchAlgorithm();
}

void BoardViewModel::applyWordItem(const WordItem &item, qint64 newId) {
    wordItem_ = item;
    id_ = newId;
    emit changed();
    _initAISplitText(item.content);
    // Outside speech following a new script starts from the top; in speech following the clamped
    // position is kept.
    if (!isAI_)
        reset();
}

// Takes 64 bits and clamps before narrowing, so a huge value cannot wrap around. The upper bound
// is the content size itself, the position after the last character.
int BoardViewModel::clampIndex(qint64 index) const {
    return int(std::clamp<qint64>(index, 0, script_.content().size()));
}

void BoardViewModel::setCurrentIndex(int index) {
    currentIndex_ = clampIndex(index);
    // The matcher holds its own position, so it has to move together with currentIndex_.
    if (algorithm_)
        algorithm_->setPosition(currentIndex_);
}

void BoardViewModel::reset() {
    // Without an attached list nothing changes at all, not even the read position.
    if (closed_ || !scrollController_.hasClients())
        return;
    if (isAI_)
        setCurrentIndex(0);
    scrollController_.jumpTo(0);
    playerState_ = PlayerState::pause;
    pause();
    lastOffset_ = 0;
    emit changed();
    if (_isYuleRemote)
        sendRemote(QStringLiteral("reset"));
}

void BoardViewModel::setVoiceSearching(bool value) {
    isVoiceSearching_ = value;
    emit changed();
}

// Stores the values without emitting changed(), unlike the neighbouring setters.
void BoardViewModel::setCurrentScreenValueAndCurrentFontValueAndDashedTop(const QString &direction,
                                                                          double fontSize,
                                                                          double speed,
                                                                          double dashedTop) {
    boardScreenDirection_ = direction;
    fontSizeValue_ = fontSize;
    speedValue_ = speed;
    dashedTop_ = dashedTop;
}

void BoardViewModel::setIsLoop(bool value) {
    isLoop_ = value;
    emit changed();
}

void BoardViewModel::setHalfScreen(bool value) {
    isHalfScreen_ = value;
    emit changed();
}

Future<Unit> BoardViewModel::closeModelView() {
    // A repeated call gets the future of the first close and stops nothing twice.
    if (closed_)
        return closing_;
    if (isAI_ && !_isOfficial)
        _savePosition();
    // pendingOpen_ covers a start that has not finished yet. When none of these holds, closing_
    // stays the already completed future.
    if (isAI_ || _asr || _micStream || pendingOpen_)
        closing_ = closeAI();
    stopVoiceSearchCapture();
    closed_ = true;
    ++_playGeneration;
    _ticking = false;
    _pauseYule();
    closeRemote();
    // Cuts the constructor's connections, so late offset changes and frame ticks no longer reach
    // this object.
    scrollController_.disconnect(this);
    yuleScrollController_.disconnect(this);
    boardKey_.detach();
    return closing_;
}

void BoardViewModel::handleOnKeyEvent(int key) {
    if (closed_)
        return;
    auto enabled = [](const QString &id) { return ShellShortcutPrefs::isEnabled(id); };
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        // F1 gives 1 and F12 gives 12. The return below applies to a disabled key too, so function
        // keys never reach the switch.
        const int n = key - Qt::Key_F1 + 1;
        if (enabled(ShellShortcutId::lineFn(n)))
            _getWordDetailByF1ToF10(n);
        return;
    }
    switch (key) {
    case Qt::Key_Up:
        if (enabled(QStringLiteral("board_back")))
            forwardOrBack(-kKeyStepPx);
        break;
    case Qt::Key_Down:
        if (enabled(QStringLiteral("board_forward")))
            forwardOrBack(kKeyStepPx);
        break;
    case Qt::Key_Left:
        if (enabled(QStringLiteral("board_prev")))
            switchPrompter(SwitchWordType::pre);
        break;
    case Qt::Key_Right:
        if (enabled(QStringLiteral("board_next")))
            switchPrompter(SwitchWordType::next);
        break;
    case Qt::Key_Space:
        // Space does nothing in speech following. Otherwise playing pauses, and any other state,
        // including stop, starts play.
        if (enabled(QStringLiteral("board_play_pause")) && !isAI_)
            playerState_ == PlayerState::playing ? pause() : play();
        break;
    default:
        break;
    }
}
