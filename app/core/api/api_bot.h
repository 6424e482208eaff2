#pragma once

#include "core/api/http_types.h"
#include "core/api/sse_event.h"
#include "core/async/future.h"

#include <QPointer>
#include <QString>

struct ApiBotRequest {
    QString botId;
    QString question;
    QPointer<SSEEventController> controller; // the caller's; never closed here
    QString userId;
    // Cancelling ends the request quietly: no more events, and the future completes.
    std::optional<HttpCancelToken> cancelToken{};
};

// The outside chat bot: one user message, the reply streamed back as server-sent events,
// one SSEEvent per block added to the caller's controller as the blocks arrive.
class ApiBot {
public:
    static constexpr int kConnectTimeoutMs = 20000;
    static constexpr int kReceiveTimeoutMs = 120000;

    // Fetches the bearer token from the service, then streams the chat; completes when the
    // reply has ended; fails when the token fetch, the request or the stream fails.
    static Future<Unit> apiAi(const ApiBotRequest &request);
    // The chat itself, with the bearer token in hand.
    static Future<Unit> _chat(const QString &token, const ApiBotRequest &request);
    static Result<SSEEvent> _parseEvent(const QString &block);
};

// Cuts the bot's reply into blocks as the bytes arrive: a block ends at a blank line, even
// when the network split it, or a UTF-8 character in it, over chunks. Malformed UTF-8 and
// an endless line fail the stream.
class ApiBotBlockReader {
public:
    ApiBotBlockReader();
    ~ApiBotBlockReader();
    Result<QStringList> feed(const QByteArray &bytes);
    // The last block when the stream ended without a blank line; fails on a character cut off.
    Result<QStringList> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
