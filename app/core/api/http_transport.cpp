/*
 * Sends HTTPS requests and reports each outcome, good or bad, as an HttpExchange through a future.
 * sendOnce builds one request, arms its timers and hooks up cancellation; when the reply finishes,
 * finish() sorts the result or lets followRedirect start the next hop through sendOnce again. The
 * same future travels along all hops and is completed by the last one. Timers, certificate errors
 * and cancellation leave their mark in a shared ReplyFlags, from which finish() learns why a reply
 * ended.
 */
#include "core/api/http_transport.h"

#include "core/api/application_network.h"
#include "core/api/network_failure_text.h"
#include "core/api/tls_trust.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// Why a reply ended. An aborted reply reports the same network error whether a time-out or a
// cancellation stopped it, so the cause is noted here before abort().
struct ReplyFlags {
    bool connectTimedOut = false;
    bool receiveTimedOut = false;
    bool cancelled = false;
    bool certificateFailed = false;
    bool done = false;
};

namespace {
// Five redirects are followed, so one send() makes at most six requests; a sixth redirect fails
// the call.
constexpr int kMaxRedirects = 5;

// Errors outside this list are sorted by finish() into cancelled or unknown.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(443) == b.port(443);
}

HttpExchange failure(const HttpRequestSpec &spec, HttpErrorKind kind, const QString &message) {
    HttpExchange exchange;
    exchange.options = spec.options;
    exchange.response.url = spec.url;
    exchange.error = kind;
    exchange.message = message;
    return exchange;
}
} // namespace

HttpTransport::HttpTransport(Timeouts timeouts, QObject *parent)
    : QObject(parent)
    , timeouts_(timeouts) {
    resetNetwork();
}

void HttpTransport::resetNetwork() {
    if (network_)
        network_->deleteLater();
    // Redirects are left to followRedirect, so that each hop passes the HTTPS check and the token
    // can be dropped before the next request goes out.
    network_ = newApplicationNetwork(this, QNetworkRequest::ManualRedirectPolicy);
}

Future<HttpExchange> HttpTransport::send(HttpRequestSpec spec) {
    Future<HttpExchange> future;
    sendOnce(std::move(spec), 0, future);
    return future;
}

// hops is the number of redirects already followed, 0 for the first request. Refusals made before
// anything is sent complete the future at once, possibly before send() has returned it.
void HttpTransport::sendOnce(HttpRequestSpec spec, int hops, Future<HttpExchange> future) {
    if (spec.url.scheme() != QStringLiteral("https")) {
        // The query is left out of the log because it can carry request parameters.
        LogUtils::e(QStringLiteral("[HTTP] 拒绝非 HTTPS 地址 %1")
                        .arg(spec.url.toDisplayString(QUrl::RemoveQuery)));
        future.complete(failure(spec, HttpErrorKind::unknown, HttpText::insecureAddress()));
        return;
    }
    if (spec.options.cancelToken && spec.options.cancelToken->isCancelled()) {
        future.complete(failure(spec, HttpErrorKind::cancel, HttpText::cancelled()));
        return;
    }
    QNetworkRequest request(spec.url);
    request.setSslConfiguration(TlsTrust::configuration());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto &header : std::as_const(spec.headers))
        request.setRawHeader(header.first, header.second);
    QNetworkReply *reply = nullptr;
    if (spec.form) {
        // The form is built anew for each hop, since a multipart body is consumed by the reply
        // that sends it.
        Result<QHttpMultiPart *> multiPart = spec.form->build(nullptr);
        if (!multiPart.ok()) {
            LogUtils::e(QStringLiteral("[HTTP] ") + multiPart.error());
            future.complete(failure(spec, HttpErrorKind::unknown, multiPart.error()));
            return;
        }
        reply = network_->sendCustomRequest(request, spec.verb, multiPart.value());
        // The multipart must live as long as the upload reads from it, so the reply takes
        // ownership.
        multiPart.value()->setParent(reply);
    } else {
        // A content type set by the caller is kept; JSON is only the default.
        if (spec.verb == "POST" && !request.hasRawHeader("Content-Type"))
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/json"));
        reply = spec.verb == "POST" ? network_->post(request, spec.body) : network_->get(request);
    }
    TlsTrust::watch(reply);

    // Shared because the handlers below run after this function has returned.
    auto flags = std::make_shared<ReplyFlags>();
    auto *connectTimer = new ClockTimer(reply);
    auto *receiveTimer = new ClockTimer(reply);
    connectTimer->setSingleShot(true);
    receiveTimer->setSingleShot(true);
    connect(connectTimer, &ClockTimer::timeout, reply, [reply, flags] {
        flags->connectTimedOut = true;
        reply->abort();
    });
    connect(receiveTimer, &ClockTimer::timeout, reply, [reply, flags] {
        flags->receiveTimedOut = true;
        reply->abort();
    });
    const int receiveMs = timeouts_.receiveMs;
    // Every sign of life restarts the receive timer, so it limits the silence between two signs
    // and not the whole transfer. With a limit of 600 s, a download that brings data every 500 s
    // never times out.
    const auto onTheWire = [connectTimer, receiveTimer, receiveMs, flags] {
        // A late signal must not arm the receive timer again once the reply has finished.
        if (flags->done)
            return;
        connectTimer->stop();
        receiveTimer->start(receiveMs);
    };
    connectTimer->start(timeouts_.connectMs);
    connect(reply, &QNetworkReply::requestSent, reply, onTheWire);
    connect(reply, &QNetworkReply::metaDataChanged, reply, onTheWire);
    connect(reply, &QNetworkReply::downloadProgress, reply, onTheWire);
    // Progress shows that the connection stands, so the connect limit ends here. Reports of zero
    // bytes are not passed on, and an unknown total goes out as -1.
    connect(reply, &QNetworkReply::uploadProgress, reply,
            [connectTimer, progress = spec.onSendProgress](qint64 sent, qint64 total) {
                connectTimer->stop();
                if (progress && sent > 0)
                    progress(sent, total > 0 ? total : -1);
            });
    connect(reply, &QNetworkReply::sslErrors, reply, [flags] { flags->certificateFailed = true; });
    int cancelId = -1;
    // Aborting makes the reply finish, so a cancelled request completes its future along the same
    // path as the others. The guarded pointer covers a reply that is already gone.
    if (spec.options.cancelToken)
        cancelId =
            spec.options.cancelToken->onCancel([reply = QPointer<QNetworkReply>(reply), flags] {
                if (!reply)
                    return;
                flags->cancelled = true;
                reply->abort();
            });
    connect(
        reply, &QNetworkReply::finished, this,
        [this, reply, spec, hops, future, flags, cancelId, connectTimer, receiveTimer]() mutable {
            // Disarmed now, while the clock that armed them is certainly alive.
            flags->done = true;
            connectTimer->stop();
            receiveTimer->stop();
            if (spec.options.cancelToken)
                spec.options.cancelToken->forget(cancelId);
            // finish() still reads status, headers and body, so the reply is released only
            // afterwards, and deferred because its own signal is running.
            finish(reply, std::move(spec), hops, future, *flags);
            reply->deleteLater();
        });
}

// Returns true when it has dealt with the reply, either by starting the next hop or by failing the
// future; the caller must then not complete it. A 304 or a reply without Location is no redirect
// and returns false.
bool HttpTransport::followRedirect(QNetworkReply *reply, HttpRequestSpec &spec, int hops,
                                   Future<HttpExchange> future) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply->rawHeader("Location");
    if (status < 300 || status > 399 || status == 304 || location.isEmpty())
        return false;
    if (hops >= kMaxRedirects) {
        future.complete(failure(spec, HttpErrorKind::unknown, QStringLiteral("重定向次数过多")));
        return true;
    }
    const QUrl target = spec.url.resolved(QUrl::fromEncoded(location));
    if (!sameOrigin(target, spec.url)) {
        // The sign-in token belongs to the service's own host only.
        spec.headers.removeIf([](const auto &header) {
            return header.first.compare("token", Qt::CaseInsensitive) == 0;
        });
    }
    // These go on as a GET without a body. Other codes, such as 307 and 308, repeat the verb with
    // its body or form.
    if (status == 301 || status == 302 || status == 303) {
        spec.verb = "GET";
        spec.body.clear();
        spec.form.reset();
    }
    spec.url = target;
    sendOnce(spec, hops + 1, future);
    return true;
}

// The order matters. The flags come first because abort() leaves a cancellation error on the
// reply, and a time-out would otherwise be reported as a cancellation.
void HttpTransport::finish(QNetworkReply *reply, HttpRequestSpec spec, int hops,
                           Future<HttpExchange> future, const ReplyFlags &flags) {
    if (flags.connectTimedOut)
        return future.complete(
            failure(spec, HttpErrorKind::connectionTimeout, QStringLiteral("connection timeout")));
    if (flags.receiveTimedOut)
        return future.complete(
            failure(spec, HttpErrorKind::receiveTimeout, HttpText::receiveTimeout()));
    if (flags.cancelled)
        return future.complete(failure(spec, HttpErrorKind::cancel, HttpText::cancelled()));
    if (flags.certificateFailed)
        return future.complete(
            failure(spec, HttpErrorKind::badCertificate, HttpText::badCertificate()));
    if (reply->error() == QNetworkReply::SslHandshakeFailedError) {
        // No certificate was even offered: most often the address answers in plain HTTP.
        LogUtils::e(QStringLiteral("[HTTP] TLS 握手失败 %1:%2 %3")
                        .arg(spec.url.host())
                        .arg(spec.url.port(443))
                        .arg(reply->errorString()));
        return future.complete(failure(spec, HttpErrorKind::unknown, HttpText::notTls()));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived, so the network error decides the kind.
    if (!status.isValid()) {
        const QNetworkReply::NetworkError error = reply->error();
        const HttpErrorKind kind = isConnectionFailure(error) ? HttpErrorKind::connectionError
                                   : error == QNetworkReply::OperationCanceledError
                                       ? HttpErrorKind::cancel
                                       : HttpErrorKind::unknown;
        // Callers show the message after their own words; the toolkit's text is logged.
        LogUtils::w(
            QStringLiteral("[HTTP] 请求失败 %1 %2").arg(spec.url.path(), reply->errorString()));
        return future.complete(failure(spec, kind, NetworkFailureText::reasonOf(*reply)));
    }
    if (followRedirect(reply, spec, hops, future))
        return;
    // Any answer with a status ends up here unless it was redirected, 404 and 500 included;
    // judging the status is left to the caller. The URL is that of the last hop.
    HttpExchange exchange;
    exchange.options = spec.options;
    exchange.response.status = status.toInt();
    exchange.response.url = reply->url();
    exchange.response.headers = reply->rawHeaderPairs();
    exchange.response.body = reply->readAll();
    exchange.message = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    future.complete(exchange);
}
