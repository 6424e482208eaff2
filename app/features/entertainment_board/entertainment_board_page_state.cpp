/*
 * Holds the interaction board's state and passes work between the board frame with its engine, the
 * voice search and the stream flows. Text reaches the lower panel through shared text holders
 * whose changes are forwarded as signals, while other changes go out as one general signal, mostly
 * only when a value really differs. Start comes before the first frame and the engine's load after
 * it, in a chain that checks for disposal at each step. Disposal runs once and stops the users of
 * the engine before the frame that provides it.
 */
#include "features/entertainment_board/entertainment_board_page_state.h"

#include "core/utils/log_utils.h"
#include "core/utils/toast_layer.h"
#include "features/entertainment_board/entertainment_voice_search.h"
#include "features/entertainment_board/yule_sse_mixin.h"
#include "features/phrases_page/board/board_view_model.h"

#include <algorithm>

EntertainmentBoardPageState::EntertainmentBoardPageState(const EntertainmentBoardRouteExtra &extra,
                                                         const BoardPageProviders &providers,
                                                         QObject *parent)
    : QObject(parent)
    , extra_(extra)
    , frame_(new BoardPageVm({extra.contentId, false, extra.mode}, providers, this))
    , _yuleText(new TextController(this))
    , _yuleTitle(new TextController(this))
    , _voiceText(new TextController(this))
    , sse_(new YuleSseMixin(this)) {
    // The voice search works on this object's own holders, engine and stream flows, so it is built
    // last, once they exist. The two callbacks read the selection when called, not as it is now.
    VoiceSearchBoard board;
    board.viewModel = &frame_->engine();
    board.sse = sse_;
    board.yuleTitle = _yuleTitle;
    board.yuleText = _yuleText;
    board.userInfo = providers.user;
    board.settings = providers.set;
    board.hasSelectedCategory = [this] { return _selectedCategory.has_value(); };
    board.clearYuleCategoryState = [this] { _clearYuleCategoryState(); };
    voiceSearch_ = new EntertainmentVoiceSearch(board, this);
    connect(voiceSearch_, &EntertainmentVoiceSearch::changed, this,
            &EntertainmentBoardPageState::changed);
    connect(voiceSearch_, &EntertainmentVoiceSearch::voiceTextChanged, _voiceText,
            &TextController::setText);
    connect(frame_, &BoardPageVm::changed, this, &EntertainmentBoardPageState::changed);
    // The route's text and title are set before the connections below, so this first filling emits
    // neither yuleTextChanged nor yuleTitleChanged.
    _yuleText->setText(extra.content.content);
    _yuleTitle->setText(extra.content.category ? extra.content.category->desc : QString());
    connect(_yuleText, &TextController::changed, this,
            &EntertainmentBoardPageState::yuleTextChanged);
    connect(_yuleTitle, &TextController::changed, this,
            &EntertainmentBoardPageState::yuleTitleChanged);
}

EntertainmentBoardPageState::~EntertainmentBoardPageState() {
    // The parts are QObject children and are deleted only after this body, so dispose() can still
    // call them. If the owner has disposed already, this does nothing.
    dispose();
}

BoardViewModel &EntertainmentBoardPageState::viewModel() const {
    return frame_->engine();
}

void EntertainmentBoardPageState::start() {
    frame_->prepare();
    _getCateList();
}

Future<Unit> EntertainmentBoardPageState::afterFirstFrame(qreal windowHeight) {
    // A window 900 high gives 330, within the limits of 50 and 670. One 300 high gives 110, which
    // setWindowHeight lowers to 70.
    _prompterHeight = windowHeight * 11 / 30;
    setWindowHeight(windowHeight);
    Future<Unit> done;
    frame_->afterFirstFrame().then(this, [this, done](const Result<Unit> &) {
        // The future is completed on this early way out too, so a caller waiting for it is not
        // left hanging.
        if (disposed_)
            return done.complete(Unit{});
        viewModel().initYuleViewModel().then(this, [this, done](const Result<bool> &) {
            if (disposed_)
                return done.complete(Unit{});
            // The script id is set only after the engine's start has answered, whatever the answer
            // was.
            _scriptId = extra_.contentId;
            Q_EMIT changed();
            GetTextDetailRequest request;
            request.isFirst = true;
            request.type = 2;
            // The result is not looked at: a failed load also completes the future.
            viewModel().getTextDetail(extra_.contentId, request).then(this, [done](const auto &) {
                done.complete(Unit{});
            });
        });
    });
    return done;
}

qreal EntertainmentBoardPageState::clampPrompterHeight(qreal height, qreal windowHeight) {
    // std::clamp needs its lower bound not above the upper one. A window 200 high would give -30,
    // so the upper bound is raised to 50 and the area is 50 high.
    const qreal upper = std::max(kMinPrompterHeight, windowHeight - kLowerReserve);
    return std::clamp(height, kMinPrompterHeight, upper);
}

void EntertainmentBoardPageState::setWindowHeight(qreal windowHeight) {
    windowHeight_ = windowHeight;
    // A shrinking window lowers the kept height for good: 400 in a window of 600 becomes 370 and
    // stays 370 when the window grows again.
    const qreal clamped = clampPrompterHeight(_prompterHeight, windowHeight_);
    if (clamped == _prompterHeight)
        return;
    _prompterHeight = clamped;
    Q_EMIT changed();
}

void EntertainmentBoardPageState::dragSplitter(qreal delta) {
    // The delta is the step since the last move, not since the press. At a limit the height stays
    // equal and no signal goes out.
    const qreal next = clampPrompterHeight(_prompterHeight + delta, windowHeight_);
    if (next == _prompterHeight)
        return;
    _prompterHeight = next;
    Q_EMIT changed();
}

void EntertainmentBoardPageState::setSplitterHovered(bool hovered) {
    if (hovered == _splitterHovered)
        return;
    _splitterHovered = hovered;
    Q_EMIT changed();
}

void EntertainmentBoardPageState::setSplitterDragging(bool dragging) {
    if (dragging == _splitterDragging)
        return;
    _splitterDragging = dragging;
    Q_EMIT changed();
}

void EntertainmentBoardPageState::applyPickedScript(const QList<qint64> &picked) {
    if (picked.isEmpty() || disposed_)
        return;
    _scriptId = picked.first();
    GetTextDetailRequest request;
    if (picked.size() >= 2)
        request.folderIndex = picked.at(1);
    // The new id is announced before the load is requested, so listeners don't wait for the text
    // to see the choice.
    Q_EMIT changed();
    viewModel().getTextDetail(picked.first(), request);
}

void EntertainmentBoardPageState::appendYuleText(const QString &text) {
    if (text.isEmpty())
        return;
    QString shown = _yuleText->text();
    StreamTextBuffer::appendKeepingTail(shown, text); // a stream without end stays bounded
    _yuleText->setText(shown);
}

const std::optional<ModelInteractionGetRandList> &
EntertainmentBoardPageState::customResult() const {
    return voiceSearch_->customResult();
}

void EntertainmentBoardPageState::setCustomResult(
    std::optional<ModelInteractionGetRandList> result) {
    // The result lives in the voice search alone. Assigning through its reference signals nothing,
    // hence the emit below.
    voiceSearch_->customResult() = std::move(result);
    Q_EMIT changed();
}

void EntertainmentBoardPageState::keyDown(int key, const QString &label, bool autoRepeat) {
    // A held key passes once: its repeats never step, toggle or load twice.
    if (autoRepeat || disposed_)
        return;
    LogUtils::i(QStringLiteral("蓝牙提词板 ") + label);
    viewModel().handleOnKeyEvent(key);
}

void EntertainmentBoardPageState::tapPrompter() {
    if (!disposed_)
        frame_->tapBoard();
}

void EntertainmentBoardPageState::toggleLoop() {
    if (!disposed_)
        frame_->toggleLoop();
}

void EntertainmentBoardPageState::reset() {
    if (!disposed_)
        viewModel().reset();
}

void EntertainmentBoardPageState::showLoading(const QString &title) {
    // An indicator still showing is closed first, since its handle is about to be overwritten.
    closeLoading();
    loading_ = Loading::show(title);
}

void EntertainmentBoardPageState::closeLoading() {
    Loading::hide(loading_);
    loading_ = LoadingHandle();
}

void EntertainmentBoardPageState::dispose() {
    if (disposed_)
        return;
    // Set before the teardown, so that callbacks arriving during it already find the state
    // disposed.
    disposed_ = true;
    // Category answers still on their way now belong to an older generation.
    ++categoryGeneration_;
    closeLoading();
    // Listening, the bot's answer and the stream end before the engine goes.
    voiceSearch_->dispose();
    sse_->disposeSseResources();
    // The frame goes last because the voice search holds a pointer to its engine.
    frame_->dispose();
}
