#pragma once

#include "core/api/interaction_sse_parser.h"
#include "core/api/url_query_text.h"
#include "core/async/future.h"

#include "core/api/http_types.h"

struct InteractionSseRequest {
    std::optional<HttpCancelToken> cancelToken; // may be absent
    QString path; // "/api/interaction/chat" or "/api/interaction/chatByType"
    QueryItems query;
    InteractionSseCallbacks callbacks;
};

// The interaction event streams of the service: a short-lived client of its own per request
// (no envelope, no toasts), read line by line as the bytes arrive. The future completes when
// the stream has ended, failed or was cancelled; it never fails.
class InteractionSseClient {
public:
    static constexpr int kConnectTimeoutMs = 20000;
    static constexpr int kReceiveTimeoutMs = 300000;

    static Future<Unit> fetch(const InteractionSseRequest &request);
};
