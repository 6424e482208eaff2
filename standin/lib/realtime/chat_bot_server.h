#pragma once

#include "realtime/sse_script.h"

#include <QHttpServer>
#include <QJsonObject>
#include <QObject>
#include <QQueue>
#include <QSslConfiguration>

class QSslServer;

// The outside chat bot's API on a port of its own (HTTPS): POST "/v3/chat" with a bearer token
// that the service's token endpoint handed out, and a body naming the bot, the user and one
// user message; the answer streams back as server-sent events (conversation.chat.created,
// conversation.message.delta …, conversation.message.completed, conversation.chat.completed,
// done). A wrong token gets 401, a malformed body 400, both as JSON.
class ChatBotServer : public QObject {
    Q_OBJECT
public:
    ChatBotServer(QString acceptedToken, const QSslConfiguration &tls, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port = 0);
    quint16 port() const;
    // The next chat plays this script instead of the generated answer.
    void queueScript(const SseScript &script) { scripts_.enqueue(script); }

    static SseScript answer(const QString &question);

Q_SIGNALS:
    void chatRequested(const QJsonObject &body);

private:
    QString acceptedToken_;
    QHttpServer http_;
    QSslServer *tcp_;
    QQueue<SseScript> scripts_;
};
