#pragma once

#include "realtime/web_socket_gate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QQueue>
#include <QStringList>

#include <functional>

class QWebSocket;

struct DictationAccount {
    QString appId;
    QString apiKey;
    QString apiSecret;
};

// The dictation service on "/v2/iat" (WSS). The handshake must carry authorization, date and
// host as the service's interface signs them: Base64 of api_key="…", algorithm="hmac-sha256",
// headers="host date request-line", signature="…", where the signature is Base64 of
// HMAC-SHA256 over "host: <host>\ndate: <date>\nGET /v2/iat HTTP/1.1" keyed with the API
// secret. The query is read as a form ("+" is a space), so an unencoded Base64 value fails.
// A wrong key or signature is refused with 401, a date more than 300 s off with 403. After the
// first frame (checked for the app id), each audio frame is answered with the next scripted
// result frame.
class DictationServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSkewSeconds = 300;

    DictationServer(DictationAccount account, const QSslConfiguration &tls,
                    QObject *parent = nullptr);
    ~DictationServer() override;

    bool listen(const QHostAddress &address, quint16 port = 0);
    quint16 port() const { return gate_.port(); }
    // The server's idea of the current time (tests move it).
    void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }
    // Replaces the answers to the next audio frames of every connection (any text, JSON or not).
    void setScript(const QList<QByteArray> &frames) { script_ = QQueue<QByteArray>(frames); }
    // Closes every connection from the service's side with this code.
    void closeAll(int code);
    // Drops every connection without a closing handshake, as a broken network does.
    void dropAll();

    static QByteArray resultFrame(const QString &word, int status, int sn = 1);
    // A frame of the dynamic correction: words under serial number sn; pgs "apd" appends,
    // "rpl" first replaces the frames of serial numbers rg[0]..rg[1].
    struct Frame {
        int sn = 1;
        QString pgs = QStringLiteral("apd");
        QList<qint64> rg;
        QStringList words;
        int status = 1;
    };
    static QByteArray dynamicFrame(const Frame &frame);
    static QByteArray errorFrame(int code, const QString &message);

Q_SIGNALS:
    void refused(int status);
    void connected(const QUrl &url);
    void firstFrameReceived(const QJsonObject &frame);
    void audioReceived(const QByteArray &pcm);

private:
    int checkHandshake(const WebSocketGate::Handshake &handshake) const;
    void onText(QWebSocket *socket, const QString &text);

    DictationAccount account_;
    WebSocketGate gate_;
    std::function<QDateTime()> now_;
    QQueue<QByteArray> script_;
    QList<QWebSocket *> sockets_;
};
