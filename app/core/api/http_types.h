#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

// One HTTP reply as the callers see it: status, headers and the whole body.
struct HttpResponse {
    int status = 0;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
};

// Stops a request from the caller's side; a cancelled call fails as "cancel", never as a
// time-out. Copies share one state.
class HttpCancelToken {
public:
    HttpCancelToken();
    void cancel() const;
    bool isCancelled() const;
    // Runs action at once when already cancelled, else on cancel(); returns an id for forget().
    int onCancel(std::function<void()> action) const;
    void forget(int id) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Per-request options: extra headers, the extra map ("skipInterceptor") and cancellation.
struct RequestOptions {
    QList<QPair<QByteArray, QByteArray>> headers;
    QVariantMap extra;
    std::optional<HttpCancelToken> cancelToken;

    bool skipInterceptor() const { return extra.value(QStringLiteral("skipInterceptor")).toBool(); }
};

// Bytes sent so far and the total, or -1 when the total is not known.
using SendProgress = std::function<void(qint64 sent, qint64 total)>;

enum class HttpErrorKind {
    none,
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    unknown,
};

// What the transport hands the interceptor: a reply (any status) or a transport failure.
struct HttpExchange {
    HttpResponse response;
    RequestOptions options;
    HttpErrorKind error = HttpErrorKind::none;
    QString message;
    bool hasResponse() const {
        return error == HttpErrorKind::none || error == HttpErrorKind::badResponse;
    }
};

namespace HttpText {
// Message texts of failures that the interceptor passes through unchanged.
inline QString receiveTimeout() {
    return QStringLiteral("接收超时");
}
inline QString sendTimeout() {
    return QStringLiteral("发送超时");
}
inline QString cancelled() {
    return QStringLiteral("请求已取消");
}
inline QString badCertificate() {
    return QStringLiteral("证书校验失败");
}
inline QString insecureAddress() {
    return QStringLiteral("拒绝非 HTTPS 地址");
}
// The TLS handshake failed before any certificate was seen (a plain-HTTP server, for one).
inline QString notTls() {
    return QStringLiteral("TLS 握手失败，服务地址不是 HTTPS 服务");
}
// The service could not be reached at all (no network, a time-out, an untrusted certificate).
// The interceptor shows no toast for these, so a request the user started tells them itself.
bool isUnreachable(const QString &error);
} // namespace HttpText
