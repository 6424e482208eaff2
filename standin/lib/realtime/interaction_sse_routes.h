#pragma once

#include "realtime/sse_script.h"

#include <QHash>
#include <QObject>
#include <QQueue>
#include <QUrlQuery>

#include <functional>

class QHttpServer;
class QHttpServerRequest;

// The service's interaction event streams, "/api/interaction/chat" (lines of a category) and
// "/api/interaction/chatByType" (a reply to recognised speech), as server-sent events with
// "start", "message", "error" and "done". Installed on the stand-in's HTTPS API server. Without
// a queued script each request gets a generated stream of a few CJK lines.
class InteractionSseRoutes : public QObject {
    Q_OBJECT
public:
    struct SeenRequest {
        QString path;
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // lower-case names
    };

    explicit InteractionSseRoutes(QObject *parent = nullptr);

    void install(QHttpServer &server);

    // The token check of the API server; without one every request is served.
    void setTokenCheck(std::function<bool(const QByteArray &token)> check);
    // The next request (on either path) plays this script instead of a generated stream.
    void queueScript(const SseScript &script);
    // The next request to this path plays the script (before any script queued for both).
    void queueScript(const QString &path, const SseScript &script);

    const QList<SeenRequest> &requests() const { return requests_; }

Q_SIGNALS:
    void requestSeen(const QString &path);
    // A piece has just been written to a connection.
    void pieceWritten(const QByteArray &piece);

private:
    void serve(const QString &path, const QHttpServerRequest &request, class QTcpSocket *socket);
    SseScript generated(const QString &path, const QUrlQuery &query) const;

    std::function<bool(const QByteArray &)> tokenCheck_;
    QQueue<SseScript> scripts_;
    QHash<QString, QQueue<SseScript>> pathScripts_;
    QList<SeenRequest> requests_;
};
