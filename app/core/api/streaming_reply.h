#pragma once

#include "core/api/tls_trust.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>

class ClockTimer;
class QNetworkReply;

struct StreamingReplyOptions {
    int connectTimeoutMs = 20000;
    // The longest silence while the body streams in.
    int receiveTimeoutMs = 300000;
    TlsTrust::LogStyle tlsLog;
};

// One streamed HTTP request on a network manager of its own (no connection is reused): the
// body is handed on in the chunks in which it arrives. Connecting and every silence while
// receiving have their own limits on the program's clock; a time-out is reported as a failure,
// while abort() ends the request silently, so the two are never confused.
class StreamingReply : public QObject {
    Q_OBJECT
public:
    // Request: nothing of the body arrived (no connection, TLS, HTTP status, connect time-out).
    // Stream: the body had started when the transfer broke or went silent too long.
    enum class Stage { Request, Stream };

    StreamingReply(const StreamingReplyOptions &options, QObject *parent);
    ~StreamingReply() override;

    void get(QNetworkRequest request);
    void post(QNetworkRequest request, const QByteArray &body);
    // Ends the request; no signal follows.
    void abort();
    bool receivedBody() const { return receivedBody_; }

Q_SIGNALS:
    void chunk(const QByteArray &bytes);
    void failed(StreamingReply::Stage stage, const QString &text);
    void ended();

private:
    void start(QNetworkReply *reply);
    void onReadyRead();
    void onFinished();
    void onTimeout();
    bool statusIsSuccess() const;

    StreamingReplyOptions options_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    ClockTimer *timer_;
    bool receivedBody_ = false;
    bool timedOut_ = false;
    bool aborted_ = false;
    bool connected_ = false;
};
