/*
 * Sends one request and reports its body in chunks as it arrives, followed by either ended or
 * failed. One timer serves both limits: it first bounds connecting, then, from requestSent on, the
 * silence between chunks. After abort() no signal follows, and since aborted_ is never cleared,
 * each request needs an object of its own.
 */
#include "core/api/streaming_reply.h"

#include "core/api/network_failure_text.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"

#include <QNetworkReply>

StreamingReply::StreamingReply(const StreamingReplyOptions &options, QObject *parent)
    : QObject(parent)
    , options_(options)
    , timer_(new ClockTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &ClockTimer::timeout, this, &StreamingReply::onTimeout);
}

StreamingReply::~StreamingReply() {
    abort();
}

void StreamingReply::get(QNetworkRequest request) {
    request.setSslConfiguration(TlsTrust::configuration());
    start(manager_.get(request));
}

void StreamingReply::post(QNetworkRequest request, const QByteArray &body) {
    request.setSslConfiguration(TlsTrust::configuration());
    start(manager_.post(request, body));
}

void StreamingReply::start(QNetworkReply *reply) {
    reply_ = reply;
    TlsTrust::watch(reply, options_.tlsLog);
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        connected_ = true;
        timer_->start(options_.receiveTimeoutMs);
    });
    connect(reply, &QNetworkReply::readyRead, this, &StreamingReply::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &StreamingReply::onFinished);
    timer_->start(options_.connectTimeoutMs);
}

void StreamingReply::abort() {
    aborted_ = true;
    timer_->stop();
    if (reply_) {
        QNetworkReply *reply = reply_;
        // Cleared and disconnected before the abort, because QNetworkReply::abort() emits
        // finished() at once and would lead back into onFinished().
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// Needs a non-null reply_. Without a status line the attribute reads 0, which is no success.
bool StreamingReply::statusIsSuccess() const {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

void StreamingReply::onReadyRead() {
    if (!reply_ || !statusIsSuccess())
        return; // an error page is not a stream; finished() reports the status
    connected_ = true;
    // Each successful read starts the wait anew, so a long stream may run past the limit as long
    // as it is never silent that long.
    timer_->start(options_.receiveTimeoutMs);
    const QByteArray bytes = reply_->readAll();
    if (bytes.isEmpty())
        return;
    receivedBody_ = true;
    Q_EMIT chunk(bytes);
}

void StreamingReply::onTimeout() {
    if (!reply_)
        return;
    timedOut_ = true;
    reply_->abort(); // finished() follows and reports the time-out
}

void StreamingReply::onFinished() {
    if (!reply_ || aborted_)
        return;
    if (reply_->bytesAvailable() > 0)
        onReadyRead(); // the consumer may abort on what it reads
    if (!reply_ || aborted_)
        return;
    // Must come after the last read, which starts the timer again.
    timer_->stop();
    QNetworkReply *reply = reply_;
    // Cleared before the signals below, so a handler that calls abort() finds nothing to stop. The
    // local pointer stays valid, as deleteLater() waits for the event loop.
    reply_ = nullptr;
    reply->deleteLater();
    const Stage stage = receivedBody_ ? Stage::Stream : Stage::Request;
    // Comes first because the abort in onTimeout() leaves a cancel error on the reply, which would
    // read "请求已取消".
    if (timedOut_) {
        Q_EMIT failed(stage, connected_ ? QStringLiteral("接收超时") : QStringLiteral("连接超时"));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Comes before the error check, since Qt also sets an error for such replies: 503 is reported
    // as "HTTP 503". Status 0 means no answer came, and the error below explains it.
    if (status != 0 && (status < 200 || status >= 300)) {
        Q_EMIT failed(Stage::Request, QStringLiteral("HTTP %1").arg(status));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The toolkit's text is for the log; whoever shows the failure gets a reason in words.
        LogUtils::w(QStringLiteral("[HTTP] 流式请求失败 %1 %2")
                        .arg(reply->url().path(), reply->errorString()));
        Q_EMIT failed(stage, NetworkFailureText::reasonOf(*reply));
        return;
    }
    Q_EMIT ended();
}
