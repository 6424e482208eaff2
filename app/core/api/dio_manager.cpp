/*
 * Turns get and post calls into an HttpRequestSpec, sends it through an HttpTransport and reduces
 * the resulting exchange to a response or an error text. The service client resolves paths against
 * the API host and runs the interceptors around each request; the third-party client takes
 * addresses and headers as given and judges only the status. Each client is a single instance with
 * its own transport and time-outs.
 */
#include "core/api/dio_manager.h"

#include "core/api/query_encoding.h"
#include "core/api/request_interceptors.h"
#include "core/config/build_settings.h"

#include <QJsonDocument>

namespace {
constexpr int kConnectMs = 20 * 1000;

// Fills either body or form, never both; the transport looks at form first. The default empty
// object is sent as "{}".
void setBody(HttpRequestSpec &spec, const DioManager::PostBody &body) {
    if (const auto *json = std::get_if<QJsonObject>(&body))
        spec.body = QJsonDocument(*json).toJson(QJsonDocument::Compact);
    else
        spec.form = std::get<MultipartForm>(body);
}

Result<HttpResponse> toResult(const HttpExchange &exchange) {
    if (exchange.error != HttpErrorKind::none)
        return fail(exchange.message);
    return exchange.response;
}
} // namespace

// Never deleted, so the instance outlives static destruction; its network manager still goes with
// the application object.
DioManager &DioManager::getInstance() {
    static DioManager *instance = new DioManager;
    return *instance;
}

DioManager::DioManager()
    : transport_({kConnectMs, 600 * 1000}, this) {}

QUrl DioManager::baseUrl() const {
    // Read from the settings on every call, so a changed host takes effect with the next request.
    return QUrl(QStringLiteral("https://") + BuildSettings::instance().apiHost);
}

void DioManager::resetForTests() {
    transport_.resetNetwork();
}

QUrl DioManager::resolve(const QString &path, const QVariantMap &params) const {
    const QUrl given(path);
    // "/api/script/find" is resolved against the base address, while a path that has a scheme is
    // used as it stands.
    QUrl url = given.scheme().isEmpty() ? baseUrl().resolved(QUrl(path)) : given;
    const QByteArray query = QueryEncoding::encode(params);
    if (!query.isEmpty()) {
        // A query already in the address is kept in front: "a=1" and "b=2" become "a=1&b=2". Both
        // parts are already percent-encoded, which is why setQuery gets StrictMode.
        const QByteArray existing = url.query(QUrl::FullyEncoded).toUtf8();
        url.setQuery(QString::fromUtf8(existing.isEmpty() ? query : existing + '&' + query),
                     QUrl::StrictMode);
    }
    return url;
}

Future<HttpResponse> DioManager::get(const QString &path, const GetOptions &options) {
    HttpRequestSpec spec;
    spec.verb = "GET";
    spec.url = resolve(path, options.params);
    // The transport sends only spec.headers, so the headers have to be copied out of the options.
    spec.headers = options.options.headers;
    spec.options = options.options;
    return send(std::move(spec));
}

Future<HttpResponse> DioManager::post(const QString &path, const PostBody &params,
                                      SendProgress onSendProgress,
                                      std::optional<HttpCancelToken> cancelToken) {
    HttpRequestSpec spec;
    spec.verb = "POST";
    spec.url = resolve(path, {});
    setBody(spec, params);
    spec.onSendProgress = std::move(onSendProgress);
    spec.options.cancelToken = std::move(cancelToken);
    return send(std::move(spec));
}

Future<HttpResponse> DioManager::send(HttpRequestSpec spec) {
    // Runs before the spec is moved into the transport, the last point at which the request can
    // still be changed.
    RequestInterceptors::onRequest(spec);
    Future<HttpResponse> result;
    transport_.send(std::move(spec)).then(this, [result](const Result<HttpExchange> &outcome) {
        // The transport reports failures inside the exchange and completes its future with a value
        // in each case, so value() needs no check.
        HttpExchange exchange = outcome.value();
        // A 204 is accepted; a 404, or a 304 that the transport did not follow, becomes
        // badResponse.
        const bool accepted = exchange.error == HttpErrorKind::none &&
                              exchange.response.status >= 200 && exchange.response.status < 300;
        if (exchange.error == HttpErrorKind::none && !accepted)
            exchange.error = HttpErrorKind::badResponse;
        if (accepted)
            exchange = RequestInterceptors::onResponse(exchange);
        // Tested after onResponse, so an error set there, for a reply with a good status, also
        // passes through onError.
        if (exchange.error != HttpErrorKind::none)
            exchange = RequestInterceptors::onError(exchange);
        result.complete(toResult(exchange));
    });
    return result;
}

DioManagerThird &DioManagerThird::getInstance() {
    static DioManagerThird *instance = new DioManagerThird;
    return *instance;
}

DioManagerThird::DioManagerThird()
    : transport_({kConnectMs, 120 * 1000}, this) {}

void DioManagerThird::resetForTests() {
    transport_.resetNetwork();
}

Future<HttpResponse> DioManagerThird::post(const QString &url, const RequestOptions &options,
                                           const DioManager::PostBody &data,
                                           SendProgress onSendProgress) {
    HttpRequestSpec spec;
    spec.verb = "POST";
    spec.url = QUrl(url);
    spec.headers = options.headers;
    spec.options = options;
    spec.onSendProgress = std::move(onSendProgress);
    setBody(spec, data);
    Future<HttpResponse> result;
    transport_.send(std::move(spec)).then(this, [result](const Result<HttpExchange> &outcome) {
        HttpExchange exchange = outcome.value();
        // Here the error text is built from status and reason phrase, such as "404:Not Found".
        // Transport failures keep their own message through toResult.
        if (exchange.error == HttpErrorKind::none &&
            (exchange.response.status < 200 || exchange.response.status > 299))
            return result.complete(
                fail(QStringLiteral("%1:%2").arg(exchange.response.status).arg(exchange.message)));
        result.complete(toResult(exchange));
    });
    return result;
}
