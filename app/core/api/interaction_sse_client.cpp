/*
 * Runs one GET event stream per call and turns its bytes into callbacks. Bytes go from
 * StreamingReply through SseLineReader, which cuts them into lines, to InteractionSseParser, which
 * reads the events. Every way out (done event, end, failure, cancel, destroyed context) leads to
 * finish(), which closes the connection and completes the future. The session has no owner and
 * keeps itself alive until then.
 */
#include "core/api/interaction_sse_client.h"

#include "core/api/sse_line_reader.h"
#include "core/api/streaming_reply.h"
#include "core/config/build_settings.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"

#include <QPointer>

namespace {

// A chunk is logged at level D; an oversized one only in part.
constexpr qsizetype kLoggedChunkBytes = 4096;

// One request from its start to its end; deletes itself when it is finished.
class InteractionSseSession : public QObject {
public:
    explicit InteractionSseSession(const InteractionSseRequest &request)
        : request_(request)
        , parser_(request.callbacks) {}

    Future<Unit> start() {
        if (request_.cancelToken) {
            if (request_.cancelToken->isCancelled()) {
                // No request is made and no callback runs. The caller gets a future that is
                // already completed; completion_ can still be read here because finish() only
                // schedules the deletion.
                finish(false);
                return completion_;
            }
            // The token may outlive the session, so its action holds a guarded pointer that turns
            // null when the session is deleted.
            QPointer<InteractionSseSession> self(this);
            cancelId_ = request_.cancelToken->onCancel([self] {
                if (self)
                    self->finish(false);
            });
        }
        if (request_.callbacks.context) // nobody is left to tell: stop quietly
            connect(request_.callbacks.context, &QObject::destroyed, this,
                    [this] { finish(false); });
        StreamingReplyOptions options;
        options.connectTimeoutMs = InteractionSseClient::kConnectTimeoutMs;
        options.receiveTimeoutMs = InteractionSseClient::kReceiveTimeoutMs;
        options.tlsLog.lead = QStringLiteral("[TLS][SSE]");
        reply_ = new StreamingReply(options, this);
        connect(reply_, &StreamingReply::chunk, this, &InteractionSseSession::onChunk);
        connect(reply_, &StreamingReply::failed, this, &InteractionSseSession::onFailed);
        connect(reply_, &StreamingReply::ended, this, &InteractionSseSession::onEnded);
        reply_->get(buildRequest());
        return completion_;
    }

private:
    QNetworkRequest buildRequest() const {
        const QString base =
            QStringLiteral("https://") + BuildSettings::instance().apiHost + request_.path;
        QNetworkRequest request(urlWithQuery(base, request_.query));
        request.setRawHeader("Accept", "text/event-stream");
        request.setRawHeader("Cache-Control", "no-cache");
        request.setRawHeader("Connection", "close");
        // Read when the request is built, so a token stored later does not reach a running stream.
        // Without a stored token the header is left out rather than sent empty.
        const auto token = SystemAbility::getLocalStorage<QString>(QStringLiteral("token"));
        if (token && !token->isEmpty())
            request.setRawHeader("token", token->toUtf8());
        request.setRawHeader("platform", "windows");
        return request;
    }

    bool cancelled() const { return request_.cancelToken && request_.cancelToken->isCancelled(); }

    void onChunk(const QByteArray &bytes) {
        if (finished_ || cancelled()) {
            finish(false);
            return;
        }
        // A chunk may end in the middle of a line; the reader keeps that rest for the next call,
        // so this list may be empty.
        const Result<QStringList> lines = reader_.feed(bytes);
        if (!lines.ok()) {
            onFailed(StreamingReply::Stage::Stream, lines.error());
            return;
        }
        // The cut is by bytes and may split a character. That affects the log only, since the
        // reader has been given the whole chunk.
        LogUtils::d(QString::fromUtf8(bytes.left(kLoggedChunkBytes)));
        for (const QString &line : lines.value()) {
            if (parser_.takeLine(line)) {
                finish(true);
                return;
            }
        }
    }

    // Before any body arrived, the caller gets the error alone; once the stream had begun, done()
    // follows the error. A receive time-out after the first chunk gives "网络错误: 接收超时" and then
    // done(), while HTTP 500 gives only "请求失败: HTTP 500".
    void onFailed(StreamingReply::Stage stage, const QString &text) {
        if (finished_ || cancelled()) {
            finish(false);
            return;
        }
        if (stage == StreamingReply::Stage::Request) {
            request_.callbacks.error(QStringLiteral("请求失败: ") + text);
            finish(false);
            return;
        }
        request_.callbacks.error(QStringLiteral("网络错误: ") + text);
        finish(true);
    }

    void onEnded() {
        if (finished_ || cancelled()) {
            finish(false);
            return;
        }
        // A successful status without a single body byte counts as a failed request, so done() is
        // not called.
        if (!reply_->receivedBody()) {
            request_.callbacks.error(QStringLiteral("SSE 响应为空"));
            finish(false);
            return;
        }
        // The last line may lack a line break and would otherwise be lost. The stream then counts
        // as done even if no done event was read.
        const Result<QStringList> last = reader_.finish();
        if (!last.ok()) {
            onFailed(StreamingReply::Stage::Stream, last.error());
            return;
        }
        for (const QString &line : last.value())
            if (parser_.takeLine(line))
                break;
        finish(true);
    }

    // Reached once, by the done event, the end or failure of the stream, or the cancel token.
    void finish(bool notify) {
        if (finished_)
            return;
        // Set before anything is called, because a callback may cancel the token or destroy the
        // context and so enter finish() again.
        finished_ = true;
        if (request_.cancelToken)
            request_.cancelToken->forget(cancelId_);
        // Still null when the token was cancelled before start() created the reply.
        if (reply_)
            reply_->abort();
        if (notify)
            request_.callbacks.done();
        // Completed after done(), so the callback has run before the future reports the end.
        completion_.complete(Unit{});
        // finish() often runs inside a signal of reply_, a child of this object; deleting at once
        // would destroy both while their methods are still on the stack.
        deleteLater();
    }

    InteractionSseRequest request_;
    InteractionSseParser parser_;
    SseLineReader reader_;
    StreamingReply *reply_ = nullptr;
    Future<Unit> completion_;
    int cancelId_ = -1;
    bool finished_ = false;
};

} // namespace

Future<Unit> InteractionSseClient::fetch(const InteractionSseRequest &request) {
    auto *session = new InteractionSseSession(request);
    return session->start();
}
