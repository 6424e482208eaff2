#pragma once

#include "core/api/http_types.h"
#include "core/async/future.h"
#include "core/constants/ai_search_type.h"
#include "features/entertainment_board/stream_text_buffer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ClockTimer;
struct FolderItem;

// What a flow hands its caller, on the UI event loop, and only while the flow is the current
// one: a flow that a later flow, cancelRequest() or disposeSseResources() replaced calls
// nothing more.
struct YuleSseCallbacks {
    std::function<void(const QString &)> onStart;
    std::function<void(const QString &)> onMessage; // gathered pieces, never empty
    std::function<void(const QString &)> onError;
    std::function<void()> onDone;
};

// How a flow ended: its request ran to its end (finished or failed), or it was replaced before
// or while it ran.
enum class YuleFlowEnd { ended, cancelled };

// The interaction board's two ways of asking the service for generated lines over its event
// stream: a line of a system category and a reply to voice-searched text. One request at a
// time: a new flow cancels the running one, drops its unsent text, waits 50 ms and then starts
// its own, unless it was itself replaced during that wait. The stream's pieces reach onMessage
// through a StreamTextBuffer.
class YuleSseMixin : public QObject {
    Q_OBJECT
public:
    static constexpr int kSwitchDelayMs = 50;

    explicit YuleSseMixin(QObject *parent = nullptr);
    ~YuleSseMixin() override;

    // Generation for a system category: its id is sent. Errors reported by the stream go to
    // onError only; a category without id is toasted as "获取失败…" and goes to onError.
    Future<YuleFlowEnd> handleSSEFlow(const FolderItem &category, YuleSseCallbacks callbacks);
    // A reply to content with the prompt type name `type`; every error is toasted as "获取失败…"
    // and then goes to onError.
    Future<YuleFlowEnd> handleChatByTypeFlow(const QString &content, const QString &type,
                                             YuleSseCallbacks callbacks);
    // The prompt type name for a gender (0: female, any other: male) and a search kind; custom
    // searches do not use a prompt type and fail.
    static Result<QString> chatByTypeFor(qint64 gender, AiSearchType searchType);

    // Cancels the running or waiting flow quietly (the voice search's reset).
    void cancelRequest();
    // The board's tear-down: cancels what runs or waits and refuses further flows.
    void disposeSseResources();

    bool isRequestRunning() const { return _cancelToken.has_value(); }
    const StreamTextBuffer &buffer() const { return *_messageBuffer; }

private:
    using Request = std::function<Future<Unit>(const HttpCancelToken &, YuleSseCallbacks)>;
    Future<YuleFlowEnd> runFlow(Request request, YuleSseCallbacks callbacks, bool toastErrors);
    YuleSseCallbacks streamCallbacks(int generation, const YuleSseCallbacks &callbacks,
                                     bool toastErrors);
    void replacePrevious();
    void _clearMessageBuffer();

    std::optional<HttpCancelToken> _cancelToken;
    // A flow in its switch wait: what ends it, and what it starts when the wait is over.
    std::optional<Future<YuleFlowEnd>> waitingFlow_;
    std::function<void()> startAfterWait_;
    ClockTimer *switchTimer_;
    StreamTextBuffer *_messageBuffer;
    int generation_ = 0; // counts every start and cancellation; older callbacks are dropped
    bool disposed_ = false;
};
