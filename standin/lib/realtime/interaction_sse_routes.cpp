/*
 * Answers two GET paths with event streams on an HTTP server that the caller provides. serve()
 * records the request, picks a script in a fixed order (refused token, the path's own queue, the
 * common queue, a generated stream) and gives it to a writer on the raw socket. The route handlers
 * hold a pointer to this object, so it must outlive the server's request handling.
 */
#include "realtime/interaction_sse_routes.h"

#include "realtime/sse_stream_writer.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

namespace {
const QString kChatPath = QStringLiteral("/api/interaction/chat");
const QString kChatByTypePath = QStringLiteral("/api/interaction/chatByType");

const QStringList kCategoryLines = {
    QStringLiteral("欢迎来到直播间，喜欢主播的点点关注！"),
    QStringLiteral("新来的朋友们，右上角关注不迷路。"),
    QStringLiteral("感谢大家的支持，我们下一个福利马上开始！"),
};
} // namespace

InteractionSseRoutes::InteractionSseRoutes(QObject *parent)
    : QObject(parent) {}

void InteractionSseRoutes::setTokenCheck(std::function<bool(const QByteArray &)> check) {
    tokenCheck_ = std::move(check);
}

void InteractionSseRoutes::queueScript(const SseScript &script) {
    scripts_.enqueue(script);
}

void InteractionSseRoutes::queueScript(const QString &path, const SseScript &script) {
    pathScripts_[path].enqueue(script);
}

void InteractionSseRoutes::install(QHttpServer &server) {
    for (const QString &path : {kChatPath, kChatByTypePath}) {
        server.route(
            path, QHttpServerRequest::Method::Get,
            [this, path](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                // The responder only writes whole replies; the stream is written straight
                // onto its connection, which the server keeps open after this returns.
                serve(path, request, responder.socket());
            });
    }
}

void InteractionSseRoutes::serve(const QString &path, const QHttpServerRequest &request,
                                 QTcpSocket *socket) {
    SeenRequest seen{path, request.query(), {}};
    // Lower-casing the names lets the "token" lookup below work whatever case the client used.
    for (const auto &[name, value] : request.headers())
        seen.headers.insert(name.toLower(), value);
    requests_.append(seen);
    // Emitted before the script is chosen, so a directly connected slot can still queue one for
    // this request. Requests with a refused token are recorded and announced too.
    Q_EMIT requestSeen(path);

    SseScript script;
    // A refusal is itself an event stream and leaves the queued scripts for later requests.
    if (tokenCheck_ && !tokenCheck_(seen.headers.value("token"))) {
        script.pieces = {SseScript::event("error", QStringLiteral("请先登录")),
                         SseScript::event("done", {})};
    } else if (!pathScripts_.value(path).isEmpty()) {
        // The value() call above reads a copy and adds no entry for an unknown path; operator[] is
        // needed here to shorten the stored queue.
        script = pathScripts_[path].dequeue();
    } else if (!scripts_.isEmpty()) {
        script = scripts_.dequeue();
    } else {
        script = generated(path, seen.query);
    }
    auto *writer = new SseStreamWriter(socket, script, "text/event-stream; charset=utf-8");
    // Connected before start() so that a piece written during that call is reported as well.
    connect(writer, &SseStreamWriter::pieceWritten, this, &InteractionSseRoutes::pieceWritten);
    writer->start();
}

SseScript InteractionSseRoutes::generated(const QString &path, const QUrlQuery &query) const {
    SseScript script;
    script.intervalMs = 30;
    // A line starting with a colon is an event-stream comment, which parsers skip.
    script.pieces.append(": stream of the stand-in\n\n");
    if (path == kChatByTypePath) {
        const QString content = query.queryItemValue(QStringLiteral("content"), QUrl::FullyDecoded);
        script.pieces.append(SseScript::event("start", QStringLiteral("收到：") + content));
        script.pieces.append(SseScript::event("message", QStringLiteral("谢谢你的提问，")));
        script.pieces.append(SseScript::event("message", QStringLiteral("我们马上为你解答。")));
    } else {
        // categoryId=4 gives 4 % 3 = 1, the second line, and so does -4; a missing or non-numeric
        // value counts as 0, the first line.
        const int category = query.queryItemValue(QStringLiteral("categoryId")).toInt();
        script.pieces.append(
            SseScript::event("start", kCategoryLines.at(qAbs(category) % kCategoryLines.size())));
        for (const QString &line : kCategoryLines)
            script.pieces.append(SseScript::event("message", line));
    }
    script.pieces.append(SseScript::event("done", {}));
    return script;
}
