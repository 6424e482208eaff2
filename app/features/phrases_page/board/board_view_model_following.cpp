// Speech following on the board: the matcher and its start position, each recognised text,
// the scroll of the read position onto the guide line and the read-back after a scroll.
#include "features/phrases_page/board/board_view_model.h"

#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "services/prompter_text_algorithm.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStartScrollMs = 10;
constexpr int kRestoreToastDelayMs = 100;

} // namespace

// Sets up speech following for the current script in a fixed order: matcher, start index, redraw,
// scroll. The index has to be stored before any scroll, because scrollIfNeeded and
// restoreReadPosition both read currentIndex_.
void BoardViewModel::_initMatchAlgorithm() {
    LogUtils::i(QStringLiteral("🍎初始化匹配算法🍎"));
    const bool memoryOn =
        SystemAbility::getLocalStorage<bool>(QStringLiteral("isMemoryHasRead")).value_or(false);
    const std::optional<int> window = matcherWindow();
    if (!window) {
        // A matcher over the previous script would move the board by the wrong text.
        algorithm_.reset();
        return;
    }
    algorithm_ = std::make_unique<PrompterTextAlgorithm>(script_.content(), *window);
    int start = 0;
    // The remembered place counts only if the script is not of type 2 and both the stored
    // preference and isMemory_ allow it; a missing type counts as 0. In all other cases reading
    // starts at 0.
    if (wordItem_ && wordItem_->type.value_or(0) != 2 && memoryOn && isMemory_)
        start = clampIndex(wordItem_->lastPosition.value_or(0));
    setCurrentIndex(start);
    emit changed();
    // Index 0 needs no laid-out text, so it scrolls at once. A later place has to wait for the new
    // list, which restoreReadPosition takes care of.
    if (start < 1) {
        scrollIfNeeded(0, kStartScrollMs);
        return;
    }
    restoreReadPosition();
}

void BoardViewModel::restoreReadPosition() {
    // After the list has laid out the new script: from the top to the remembered place.
    Clock::singleShot(0, this, [this] {
        if (closed_)
            return;
        scrollController_.jumpTo(0);
        scrollIfNeeded(currentIndex_, kStartScrollMs).then(this, [this](const Result<Unit> &) {
            Clock::delay(kRestoreToastDelayMs, this).then(this, [this](const Result<Unit> &) {
                if (closed_)
                    return;
                ToastLayer::instance().showText(QStringLiteral("已跳转至上次已读到的位置"));
                forwardOrBack(0, 0, kStartScrollMs);
            });
        });
    });
}

// Takes text from the local recogniser through onAsrEvent and from a phone through handleAiText,
// and turns it into a new read position.
void BoardViewModel::onSpeechResult(const QString &text) {
    if (closed_)
        return;
    // Forwarded ahead of the list and matcher checks, so the controlled board gets the text even
    // when this side has no list to scroll.
    if (_isYuleRemote) {
        sendRemote(QStringLiteral("aitext"), text);
        emit changed();
    }
    if (!scrollController_.hasClients())
        return;
    if (!algorithm_) {
        ToastLayer::instance().showText(QStringLiteral("匹配算法初始化失败，请重新尝试"));
        return;
    }
    int index = 0;
    try {
        index = clampIndex(algorithm_->matchGroups(text));
    } catch (const std::exception &error) {
        ToastLayer::instance().showText(QStringLiteral("😊请返回新打开一下"));
        LogUtils::e(
            QStringLiteral("算法匹配%1 %2")
                .arg(QString::fromLocal8Bit(error.what()), QStringLiteral("onSpeechResult")));
        return;
    }
    // An unchanged match causes neither a redraw nor a scroll.
    if (index == currentIndex_)
        return;
    currentIndex_ = index;
    emit changed();
    scrollIfNeeded(index);
}

// Keeps the guide line inside the measured board. In a box lower than kGuideLineMargin the upper
// bound becomes 0, not negative, since std::clamp needs its low bound not to exceed the high one.
double BoardViewModel::_effectiveDashedTop(const std::optional<QRectF> &boardBox) const {
    if (!boardBox || boardBox->height() <= 0)
        return dashedTop_;
    return std::clamp(dashedTop_, 0.0, std::max(boardBox->height() - kGuideLineMargin, 0.0));
}

// Brings the character at index onto the guide line. The test for the end of the text looks at
// currentIndex_ and not at the argument, so callers store the new index first.
Future<Unit> BoardViewModel::scrollIfNeeded(int index, std::optional<int> timeMs) {
    if (closed_ || !scrollController_.hasClients() || script_.count() == 0)
        return Future<Unit>::ready(Unit{});
    const BoardScriptSegments::Place place = script_.locate(index);
    const std::optional<QRectF> box = scrollController_.segmentBox(place.segment);
    const qreal height = box ? box->height() : 0;
    const qreal guide = _effectiveDashedTop(boardKey_.box());
    const int length = int(script_.segments()[place.segment].size());
    // Items: 0 the top spacer, 1 .. n the segments, n + 1 the bottom spacer.
    int item = script_.count() + 1;
    qreal pointY = height - guide;
    if (currentIndex_ < script_.content().size()) {
        item = place.segment + 1;
        // The place inside a segment is estimated from its share of characters. With offset 10 of
        // 40, height 200 and guide 60, the point is 10 / 40 * 200 - 60 = -10. The cast prevents
        // integer division, which would give 0 here.
        pointY = (length > 0 ? qreal(place.offset) / length * height : 0) - guide;
    }
    return scrollController_.animateToItem(item, pointY, timeMs.value_or(kSpeechScrollMs));
}

// Finds the first segment that reaches below the guide line. With board top 100 and guide 60, a
// segment at 120 of height 30 gives rel -40 and ends at -10, so it is passed over; the next one at
// 150 of height 80 ends at 70 and is returned.
int BoardViewModel::_getFirstVisibleItem() const {
    const std::optional<QRectF> board = boardKey_.box();
    if (!board)
        return 0;
    const qreal guide = _effectiveDashedTop(board);
    for (int i = 0; i < script_.count(); ++i) {
        const std::optional<QRectF> box = scrollController_.segmentBox(i);
        const qreal top = box ? box->top() : 0;
        const qreal height = box ? box->height() : 0;
        const qreal rel = top - guide - board->top();
        if (rel < board->height() && rel + height > 0)
            return i;
    }
    return 0;
}

// The reverse of scrollIfNeeded: works out from the scrolled list which character now stands at
// the guide line.
void BoardViewModel::onScroll() {
    if (closed_ || script_.count() == 0)
        return;
    const int segment = _getFirstVisibleItem();
    const std::optional<QRectF> box = scrollController_.segmentBox(segment);
    int index = int(script_.content().size());
    if (box) {
        // A segment without height gives no place inside it: the position stays.
        if (box->height() <= 0)
            return;
        const std::optional<QRectF> board = boardKey_.box();
        const qreal boardTop = board ? board->top() : 0;
        const qreal distance = std::abs(box->top() - _effectiveDashedTop(board) - boardTop);
        const int length = int(script_.segments()[segment].size());
        // For a segment starting at character 100 with 40 characters and height 200, whose top is
        // 50 above the guide line, this gives 100 + floor(40 * 50 / 200) = 110.
        index = script_.textStart(segment) + int(std::floor(length * distance / box->height()));
    }
    setCurrentIndex(index);
    emit changed();
    if (_isYuleRemote)
        sendRemote(QStringLiteral("current_match_index"), currentIndex_);
}

void BoardViewModel::debounceScroll(std::function<void()> action) {
    if (closed_)
        return;
    // The action runs later, so closed_ is tested again at that moment.
    scrollDebouncer_.debounce([this, action = std::move(action)] {
        if (!closed_)
            action();
    });
}
