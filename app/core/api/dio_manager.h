#pragma once

#include "core/api/http_transport.h"
#include "core/async/future.h"

#include <QJsonObject>
#include <QVariantMap>

#include <variant>

// The one client of the service API: base address "https://" + the API host, connect time-out
// 20 s, receive time-out 600 s, JSON bodies, and the interceptor steps of RequestInterceptors.
// A failed call completes with the user-facing text of RequestInterceptors as its error.
class DioManager : public QObject {
    Q_OBJECT
public:
    struct GetOptions {
        QVariantMap params;
        RequestOptions options;
    };
    using PostBody = std::variant<QJsonObject, MultipartForm>;

    static DioManager &getInstance();

    // path: relative to the base address, or an absolute HTTPS address.
    Future<HttpResponse> get(const QString &path, const GetOptions &options = {});
    // cancelToken: stops the request (an upload the screen no longer waits for).
    Future<HttpResponse> post(const QString &path, const PostBody &params = QJsonObject(),
                              SendProgress onSendProgress = {},
                              std::optional<HttpCancelToken> cancelToken = std::nullopt);

    QUrl baseUrl() const;
    // Rebuilds the network manager and rereads the API host (tests that switch trust or host).
    void resetForTests();

private:
    DioManager();
    QUrl resolve(const QString &path, const QVariantMap &params) const;
    Future<HttpResponse> send(HttpRequestSpec spec);

    HttpTransport transport_;
};

// The client of outside services (image recognition, chat bot): absolute addresses, connect
// time-out 20 s, receive time-out 120 s, no interceptor, standard certificate checking.
class DioManagerThird : public QObject {
    Q_OBJECT
public:
    static DioManagerThird &getInstance();

    Future<HttpResponse> post(const QString &url, const RequestOptions &options,
                              const DioManager::PostBody &data, SendProgress onSendProgress = {});
    void resetForTests();

private:
    DioManagerThird();
    HttpTransport transport_;
};
