/*
 * Runs one streaming request at a time for two kinds of prompt. Both public flows wrap their Api
 * call in a Request and pass it to runFlow(), which retires the previous flow, starts the switch
 * timer and launches the request from the timer's slot. A flow remembers the value generation_ had
 * when it was set up, and its callbacks compare that with the present value, so output of a
 * replaced flow is dropped. Message pieces go through the shared _messageBuffer, which is flushed
 * before an error or the end is reported.
 */
#include "features/entertainment_board/yule_sse_mixin.h"

#include "core/api/api.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/toast_layer.h"
#include "models/folder_item.h"

namespace {
const QString kFailedPrefix = QStringLiteral("获取失败");
} // namespace

YuleSseMixin::YuleSseMixin(QObject *parent)
    : QObject(parent)
    , switchTimer_(new ClockTimer(this))
    , _messageBuffer(new StreamTextBuffer(this)) {
    switchTimer_->setSingleShot(true);
    // The start function is moved out of its member before it runs, so it runs once and leaves the
    // member free for a later flow. waitingFlow_ is emptied first because from here on the
    // request's continuation completes the future, not replacePrevious().
    connect(switchTimer_, &ClockTimer::timeout, this, [this] {
        waitingFlow_.reset();
        if (auto start = std::exchange(startAfterWait_, nullptr))
            start();
    });
}

YuleSseMixin::~YuleSseMixin() {
    disposeSseResources();
}

Result<QString> YuleSseMixin::chatByTypeFor(qint64 gender, AiSearchType searchType) {
    const bool female = gender == 0;
    switch (searchType) {
    case AiSearchType::danmu:
        return female ? QStringLiteral("female_high_eq_prompt")
                      : QStringLiteral("male_high_eq_prompt");
    case AiSearchType::thanksGift:
        return female ? QStringLiteral("female_thank_gift_prompt")
                      : QStringLiteral("male_thank_gift_prompt");
    case AiSearchType::custom:
        break;
    }
    return fail(QStringLiteral("custom search does not use chatByType"));
}

Future<YuleFlowEnd> YuleSseMixin::handleSSEFlow(const FolderItem &category,
                                                YuleSseCallbacks callbacks) {
    // The id is copied because the request runs after the wait, when the referenced category may
    // be gone.
    const std::optional<qint64> id = category.id;
    Request request = [this, id](const HttpCancelToken &token,
                                 YuleSseCallbacks stream) -> Future<Unit> {
        // A failed future takes the same path as a failed request, so a missing id is logged,
        // toasted and given to onError by runFlow(), after the switch wait.
        if (!id)
            return Future<Unit>::ready(Result<Unit>::failure(QStringLiteral("分类没有 id")));
        InteractionSseCallbacks sse{this, stream.onDone, stream.onError, stream.onMessage,
                                    stream.onStart};
        return Api::apiInteractionChat(token, *id, sse);
    };
    return runFlow(std::move(request), std::move(callbacks), false);
}

Future<YuleFlowEnd> YuleSseMixin::handleChatByTypeFlow(const QString &content, const QString &type,
                                                       YuleSseCallbacks callbacks) {
    Request request = [this, content, type](const HttpCancelToken &token,
                                            YuleSseCallbacks stream) -> Future<Unit> {
        InteractionSseCallbacks sse{this, stream.onDone, stream.onError, stream.onMessage,
                                    stream.onStart};
        return Api::apiInteractionChatByType(token, content, sse, type);
    };
    return runFlow(std::move(request), std::move(callbacks), true);
}

// Both flows: replace the previous one, wait, then run the request unless replaced meanwhile.
Future<YuleFlowEnd> YuleSseMixin::runFlow(Request request, YuleSseCallbacks callbacks,
                                          bool toastErrors) {
    Future<YuleFlowEnd> ended;
    if (disposed_)
        return Future<YuleFlowEnd>::ready(YuleFlowEnd::cancelled);
    replacePrevious();
    // Read after replacePrevious() has counted up: if generation_ was 4, this flow keeps 5, and
    // the next flow or cancellation makes it 6, which marks this one as replaced.
    const int generation = generation_;
    waitingFlow_ = ended;
    startAfterWait_ = [this, ended, generation, request, callbacks, toastErrors] {
        const HttpCancelToken token;
        _cancelToken = token;
        request(token, streamCallbacks(generation, callbacks, toastErrors))
            .then(this, [this, ended, generation, callbacks](const Result<Unit> &result) {
                // A replaced flow only completes its own future. It must leave _cancelToken alone,
                // which may already hold the newer flow's token.
                if (generation != generation_) {
                    ended.complete(YuleFlowEnd::cancelled);
                    return;
                }
                // Reset before onError runs, so isRequestRunning() is already false there and a
                // flow started from it does not cancel a finished request.
                _cancelToken.reset();
                if (!result.ok()) {
                    LogUtils::e(QStringLiteral("互动流失败: ") + result.error());
                    // toastErrors is not asked here: it governs only the errors that arrive
                    // through the stream's onError.
                    ToastLayer::instance().showText(kFailedPrefix + result.error());
                    if (callbacks.onError)
                        callbacks.onError(result.error());
                }
                ended.complete(YuleFlowEnd::ended);
            });
    };
    switchTimer_->start(kSwitchDelayMs);
    return ended;
}

YuleSseCallbacks YuleSseMixin::streamCallbacks(int generation, const YuleSseCallbacks &callbacks,
                                               bool toastErrors) {
    auto current = [this, generation] { return generation == generation_; };
    YuleSseCallbacks stream;
    stream.onStart = [current, callbacks](const QString &text) {
        if (current() && callbacks.onStart)
            callbacks.onStart(text);
    };
    stream.onMessage = [this, current, callbacks](const QString &piece) {
        if (!current())
            return;
        // _clearMessageBuffer() removes the sink at each replacement, so the flow installs its
        // own. The sink checks the generation again because gathered text can be handed on later
        // than its piece arrived.
        _messageBuffer->setSink([current, callbacks](const QString &text) {
            if (current() && callbacks.onMessage)
                callbacks.onMessage(text);
        });
        _messageBuffer->append(piece);
    };
    // What was received before an error or the end is handed on first, in order.
    stream.onError = [this, current, callbacks, toastErrors](const QString &text) {
        if (!current())
            return;
        _messageBuffer->flushNow();
        if (toastErrors)
            ToastLayer::instance().showText(kFailedPrefix + text);
        // Checked a second time because flushNow() can run the caller's onMessage, which may
        // itself cancel or replace this flow.
        if (current() && callbacks.onError)
            callbacks.onError(text);
    };
    stream.onDone = [this, current, callbacks] {
        if (!current())
            return;
        _messageBuffer->flushNow();
        if (current() && callbacks.onDone)
            callbacks.onDone();
    };
    return stream;
}

// The previous request is cancelled and its unsent pieces dropped, whichever flow it was.
void YuleSseMixin::replacePrevious() {
    // Counting up comes first, so whatever the completion and the cancel below set off already
    // sees the old flow as replaced.
    ++generation_;
    switchTimer_->stop();
    startAfterWait_ = nullptr;
    if (waitingFlow_) // a flow still waiting will not start
        std::exchange(waitingFlow_, std::nullopt)->complete(YuleFlowEnd::cancelled);
    // The future of a running flow is not completed here; its continuation in runFlow() finds the
    // changed generation and reports cancelled.
    if (_cancelToken) {
        LogUtils::d(QStringLiteral("互动流切换: switch"));
        std::exchange(_cancelToken, std::nullopt)->cancel();
    }
    _clearMessageBuffer();
}

void YuleSseMixin::cancelRequest() {
    replacePrevious();
}

void YuleSseMixin::disposeSseResources() {
    // Set before the cancellation, so a flow requested in reaction to it is refused by runFlow().
    disposed_ = true;
    replacePrevious();
}

void YuleSseMixin::_clearMessageBuffer() {
    _messageBuffer->clear();
    _messageBuffer->setSink({});
}
