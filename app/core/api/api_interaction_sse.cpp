/*
 * Both chat calls reduce to a path plus query items and go through _fetchInteractionSse, which
 * passes them with the cancel token and callbacks to InteractionSseClient::fetch. The future the
 * client returns is handed back unchanged.
 */
#include "core/api/api.h"

#include "core/api/interaction_sse_client.h"

Future<Unit> Api::apiInteractionChat(std::optional<HttpCancelToken> cancelToken, qint64 categoryId,
                                     const InteractionSseCallbacks &callbacks) {
    // Query items hold text, so the id is written as decimal digits: 42 is passed as "42".
    return _fetchInteractionSse(cancelToken, callbacks, QStringLiteral("/api/interaction/chat"),
                                {{QStringLiteral("categoryId"), QString::number(categoryId)}});
}

Future<Unit> Api::apiInteractionChatByType(std::optional<HttpCancelToken> cancelToken,
                                           const QString &content,
                                           const InteractionSseCallbacks &callbacks,
                                           const QString &type) {
    return _fetchInteractionSse(
        cancelToken, callbacks, QStringLiteral("/api/interaction/chatByType"),
        {{QStringLiteral("type"), type}, {QStringLiteral("content"), content}});
}

Future<Unit> Api::_fetchInteractionSse(std::optional<HttpCancelToken> cancelToken,
                                       const InteractionSseCallbacks &callbacks,
                                       const QString &path, const QueryItems &query) {
    // The braces fill the client's request by position: token, path, query, callbacks.
    return InteractionSseClient::fetch({cancelToken, path, query, callbacks});
}
