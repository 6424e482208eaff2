/*
 * Serves streamed chat answers on a TLS port. A POST passes the token check and the body check, is
 * announced by chatRequested(), and is then answered with the oldest queued script or, when none
 * is queued, with the one answer() builds. SseStreamWriter plays the script on the raw socket, so
 * the handler itself writes no reply on success. Refused requests emit no signal and use up no
 * script.
 */
#include "realtime/chat_bot_server.h"

#include "realtime/sse_stream_writer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslServer>
#include <QTcpSocket>

namespace {
QByteArray block(const QByteArray &event, const QJsonObject &data) {
    // Compact JSON holds no raw line breaks, so the payload fits on one data line; the blank line
    // at the end closes the event.
    return "event:" + event + "\ndata:" + QJsonDocument(data).toJson(QJsonDocument::Compact) +
           "\n\n";
}

QByteArray header(const QHttpServerRequest &request, const QByteArray &name) {
    // Names are compared without regard to case and the first match is returned. An absent header
    // gives an empty value, which fails the token comparison because the expected text holds at
    // least "Bearer ".
    for (const auto &[key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Missing keys read as undefined values and fail these tests, so an unparsable body, which arrives
// here as an empty object, is turned down too. The size test must come before first(), which needs
// a non-empty array.
bool wellFormed(const QJsonObject &body) {
    const QJsonArray messages = body.value(QStringLiteral("additional_messages")).toArray();
    return body.value(QStringLiteral("bot_id")).isString() &&
           body.value(QStringLiteral("user_id")).isString() &&
           body.value(QStringLiteral("stream")).toBool() && messages.size() == 1 &&
           messages.first().toObject().value(QStringLiteral("role")) == QLatin1String("user") &&
           messages.first().toObject().value(QStringLiteral("content")).isString();
}
} // namespace

ChatBotServer::ChatBotServer(QString acceptedToken, const QSslConfiguration &tls, QObject *parent)
    : QObject(parent)
    , acceptedToken_(std::move(acceptedToken))
    , tcp_(new QSslServer) {
    tcp_->setSslConfiguration(tls);
    http_.route(
        QStringLiteral("/v3/chat"), QHttpServerRequest::Method::Post,
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            if (header(request, "authorization") != "Bearer " + acceptedToken_.toUtf8()) {
                responder.write(QJsonDocument(QJsonObject{{"code", 4100},
                                                          {"msg", "authentication is invalid"}}),
                                QHttpServerResponder::StatusCode::Unauthorized);
                return;
            }
            const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
            if (!wellFormed(body)) {
                responder.write(
                    QJsonDocument(QJsonObject{{"code", 4000}, {"msg", "invalid request body"}}),
                    QHttpServerResponder::StatusCode::BadRequest);
                return;
            }
            // A directly connected slot runs before the script is picked, so it can still call
            // queueScript() for this very request.
            Q_EMIT chatRequested(body);
            const QString question = body.value(QStringLiteral("additional_messages"))
                                         .toArray()
                                         .first()
                                         .toObject()
                                         .value(QStringLiteral("content"))
                                         .toString();
            const SseScript script = scripts_.isEmpty() ? answer(question) : scripts_.dequeue();
            (new SseStreamWriter(responder.socket(), script, "text/event-stream"))->start();
        });
}

bool ChatBotServer::listen(const QHostAddress &address, quint16 port) {
    if (!tcp_->listen(address, port))
        return false;
    // Binding makes http_ the owner of tcp_, which was created without a parent.
    http_.bind(tcp_);
    return true;
}

quint16 ChatBotServer::port() const {
    return tcp_->serverPort();
}

// Builds eight events: created, in progress, three deltas, the whole message, completed and done.
// The whole message joins the same three pieces, so a client that adds up the deltas must arrive
// at the same text.
SseScript ChatBotServer::answer(const QString &question) {
    const QStringList pieces = {QStringLiteral("关于“") + question + QStringLiteral("”，"),
                                QStringLiteral("可以先感谢观众的支持，"),
                                QStringLiteral("再介绍今天的福利。")};
    const QJsonObject chat{
        {"id", "chat-1"}, {"conversation_id", "conv-1"}, {"bot_id", "standin-bot"}};
    SseScript script;
    script.intervalMs = 20;
    QJsonObject created = chat;
    created.insert(QStringLiteral("status"), QStringLiteral("created"));
    script.pieces.append(block("conversation.chat.created", created));
    QJsonObject progress = chat;
    progress.insert(QStringLiteral("status"), QStringLiteral("in_progress"));
    script.pieces.append(block("conversation.chat.in_progress", progress));
    for (const QString &piece : pieces)
        script.pieces.append(
            block("conversation.message.delta",
                  {{"role", "assistant"}, {"type", "answer"}, {"content", piece}}));
    script.pieces.append(
        block("conversation.message.completed",
              {{"role", "assistant"}, {"type", "answer"}, {"content", pieces.join(QString())}}));
    QJsonObject completed = chat;
    completed.insert(QStringLiteral("status"), QStringLiteral("completed"));
    script.pieces.append(block("conversation.chat.completed", completed));
    // Written by hand because the data is a bare JSON string, quotes included, while block() takes
    // an object.
    script.pieces.append("event:done\ndata:\"[DONE]\"\n\n");
    return script;
}
