/*
 * Streams one question to the chat bot and turns the reply into events on the caller's controller.
 * ApiBot::apiAi fetches the bearer token through Api, then _chat starts a BotChat, which posts the
 * request and owns its own lifetime. Incoming bytes go through ApiBotBlockReader, which gathers
 * lines into blocks, and _parseEvent makes an SSEEvent of each. Success, failure and cancellation
 * of a started chat all meet in BotChat::end, which completes the future once.
 */
#include "core/api/api_bot.h"

#include "core/api/api.h"
#include "core/api/sse_line_reader.h"
#include "core/api/streaming_reply.h"
#include "core/config/build_settings.h"
#include "core/json/json_reader.h"
#include "core/json/ordered_json.h"
#include "core/utils/log_utils.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>

// Carries an unfinished block from one feed() to the next. The line reader is set to fail on
// malformed UTF-8 instead of replacing it.
struct ApiBotBlockReader::State {
    SseLineReader lines{SseLineReader::Utf8Errors::Fail};
    QStringList block;
    qsizetype blockLength = 0;
};

ApiBotBlockReader::ApiBotBlockReader()
    : state_(std::make_unique<State>()) {}
ApiBotBlockReader::~ApiBotBlockReader() = default;

// Returns the blocks completed by these bytes, which may be none or several. Fed "event: a",
// "data: {}" and a blank line, it returns one block of two lines; without the blank line it
// returns an empty list and keeps both lines for the next call.
Result<QStringList> ApiBotBlockReader::feed(const QByteArray &bytes) {
    const Result<QStringList> lines = state_->lines.feed(bytes);
    if (!lines.ok())
        return fail(lines.error());
    QStringList blocks;
    for (const QString &line : lines.value()) {
        if (!line.isEmpty()) {
            state_->block.append(line);
            state_->blockLength += line.size();
            // The line reader sees single lines only, so the sum over the block is checked here
            // too. Otherwise many short lines with no blank line between them would pile up
            // without limit. The joining line feeds are not counted.
            if (state_->blockLength > SseLineReader::kMaxLineLength)
                return fail(
                    QStringLiteral("SSE 事件超过 %1 个字符").arg(SseLineReader::kMaxLineLength));
            continue;
        }
        // Several blank lines in a row yield no empty blocks.
        if (!state_->block.isEmpty())
            blocks.append(state_->block.join(QLatin1Char('\n')));
        state_->block.clear();
        state_->blockLength = 0;
    }
    return blocks;
}

Result<QStringList> ApiBotBlockReader::finish() {
    const Result<QStringList> lines = state_->lines.finish();
    if (!lines.ok())
        return fail(lines.error());
    state_->block.append(lines.value());
    QStringList last;
    if (!state_->block.isEmpty())
        last.append(state_->block.join(QLatin1Char('\n')));
    state_->block.clear();
    return last;
}

// Lines with other prefixes are ignored. Several data lines are joined by line feeds, so "data: {"
// followed by "data: }" is parsed as one object. Fails when the joined data is not a JSON object,
// and the error then quotes the whole block.
Result<SSEEvent> ApiBot::_parseEvent(const QString &block) {
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    SSEEvent event;
    QString data;
    for (const QString &line : block.split(lineEnds)) {
        if (line.startsWith(QLatin1String("event:")))
            event.event = line.mid(6).trimmed();
        else if (line.startsWith(QLatin1String("data:")))
            data += line.mid(5).trimmed() + QLatin1Char('\n');
    }
    const Result<QJsonObject> object = parseJsonObject(data.toUtf8());
    if (!object.ok())
        return fail(QStringLiteral("SSE数据解析失败: ") + object.error() +
                    QStringLiteral("\n原始数据: ") + block);
    event.data = object.value();
    return event;
}

namespace {

QByteArray chatBody(const ApiBotRequest &request) {
    OrderedJsonObject message;
    message.insert(QStringLiteral("role"), QStringLiteral("user"))
        .insert(QStringLiteral("content"), request.question)
        .insert(QStringLiteral("content_type"), QStringLiteral("text"));
    OrderedJsonObject body;
    body.insert(QStringLiteral("bot_id"), request.botId)
        .insert(QStringLiteral("user_id"), request.userId)
        .insert(QStringLiteral("stream"), true)
        .insert(QStringLiteral("auto_save_history"), true)
        .insert(QStringLiteral("additional_messages"), QList<OrderedJsonObject>{message});
    return body.toJson();
}

// One chat from the request to the end of its reply; deletes itself when done.
class BotChat : public QObject {
public:
    explicit BotChat(ApiBotRequest request)
        : request_(std::move(request)) {}

    Future<Unit> start(const QString &token) {
        if (request_.cancelToken) {
            // The token may outlive this object, so the callback holds a guarded pointer.
            QPointer<BotChat> self(this);
            cancelId_ = request_.cancelToken->onCancel([self] {
                if (self)
                    self->end(Unit{});
            });
            // Registering on a token already cancelled may run the callback at once. The chat is
            // then over before any request was made, and this object is only waiting for its
            // deferred deletion.
            if (done_.isFinished())
                return done_;
        }
        StreamingReplyOptions options;
        options.connectTimeoutMs = ApiBot::kConnectTimeoutMs;
        options.receiveTimeoutMs = ApiBot::kReceiveTimeoutMs;
        reply_ = new StreamingReply(options, this);
        connect(reply_, &StreamingReply::chunk, this, [this](const QByteArray &bytes) {
            const Result<QStringList> blocks = reader_.feed(bytes);
            if (!blocks.ok()) {
                end(fail(blocks.error()));
                return;
            }
            deliver(blocks.value());
        });
        connect(reply_, &StreamingReply::failed, this,
                [this](StreamingReply::Stage, const QString &text) { end(fail(text)); });
        // The last block may lack its blank line, so it is fetched and delivered before the future
        // completes.
        connect(reply_, &StreamingReply::ended, this, [this] {
            const Result<QStringList> last = reader_.finish();
            if (!last.ok()) {
                end(fail(last.error()));
                return;
            }
            deliver(last.value());
            end(Unit{});
        });
        QNetworkRequest request(QUrl(QStringLiteral("https://") +
                                     BuildSettings::instance().botHost +
                                     QStringLiteral("/v3/chat")));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        reply_->post(request, chatBody(request_));
        return done_;
    }

private:
    // A block that does not parse is skipped and the chat goes on; only reader and transport
    // errors end it with a failure.
    void deliver(const QStringList &blocks) {
        for (const QString &block : blocks) {
            if (done_.isFinished())
                return; // cancelled by a listener of an earlier block
            const Result<SSEEvent> event = ApiBot::_parseEvent(block);
            if (event.ok() && request_.controller)
                request_.controller->add(event.value()); // a closed controller refuses it
        }
    }

    // The first call wins: when a listener cancels during the final deliver(), the end() that
    // follows does nothing. Deletion is deferred because this can run inside a signal of reply_,
    // which is a child of this object.
    void end(const Result<Unit> &result) {
        if (done_.isFinished())
            return;
        if (request_.cancelToken)
            request_.cancelToken->forget(cancelId_);
        if (reply_)
            reply_->abort();
        done_.complete(result);
        deleteLater();
    }

    ApiBotRequest request_;
    ApiBotBlockReader reader_;
    StreamingReply *reply_ = nullptr;
    Future<Unit> done_;
    int cancelId_ = -1;
};

} // namespace

Future<Unit> ApiBot::_chat(const QString &token, const ApiBotRequest &request) {
    return (new BotChat(request))->start(token);
}

Future<Unit> ApiBot::apiAi(const ApiBotRequest &request) {
    Future<Unit> done;
    QObject *context = QCoreApplication::instance();
    Api::apiGetCozeToken().then(context, [done, request, context](const Result<QString> &token) {
        if (!token.ok()) {
            done.complete(Result<Unit>::failure(token.error()));
            return;
        }
        // The user may have cancelled while the token was being fetched. That counts as a quiet
        // end, so the future completes with success and no chat is opened.
        if (request.cancelToken && request.cancelToken->isCancelled()) {
            done.complete(Unit{});
            return;
        }
        _chat(token.value(), request).then(context, [done](const Result<Unit> &result) {
            done.complete(result);
        });
    });
    return done;
}
