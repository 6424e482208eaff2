#pragma once

#include "core/api/http_types.h"
#include "core/api/multipart_form.h"
#include "core/async/future.h"

#include <QObject>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

struct HttpRequestSpec {
    QByteArray verb; // "GET" or "POST"
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;                   // JSON body of a POST
    std::optional<MultipartForm> form; // or a multipart body
    RequestOptions options;
    SendProgress onSendProgress;
};

// Sends requests over one QNetworkAccessManager (connections are kept alive and reused) with
// certificate checking through TlsTrust. Applies a connect time-out (until the request is on
// the wire) and a receive time-out (silence while waiting for the reply), each with its own
// flag, because Qt reports its own transfer time-out exactly like a cancel. Follows up to five
// HTTPS redirects by itself; a redirect to another origin drops the `token` header.
class HttpTransport : public QObject {
    Q_OBJECT
public:
    struct Timeouts {
        int connectMs;
        int receiveMs;
    };

    HttpTransport(Timeouts timeouts, QObject *parent = nullptr);

    // Always completes with an exchange: a reply of any status, or a transport failure.
    Future<HttpExchange> send(HttpRequestSpec spec);
    // A fresh network manager: forgets kept-alive connections and cached TLS verdicts.
    void resetNetwork();

private:
    void sendOnce(HttpRequestSpec spec, int hops, Future<HttpExchange> future);
    void finish(QNetworkReply *reply, HttpRequestSpec spec, int hops, Future<HttpExchange> future,
                const struct ReplyFlags &flags);
    bool followRedirect(QNetworkReply *reply, HttpRequestSpec &spec, int hops,
                        Future<HttpExchange> future);

    Timeouts timeouts_;
    QNetworkAccessManager *network_ = nullptr;
};
