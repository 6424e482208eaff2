/*
 * Unwraps a reply in stages: the body as a JSON object, its `data` value, then the kind the caller
 * asked for. A stage that fails returns a failed Result, which the read functions given to map
 * pass on to the endpoint's future.
 */
#include "core/api/api_reading.h"

#include "core/json/json_reader.h"
#include "core/utils/log_utils.h"

namespace ApiReading {
// One object without a parent, never deleted, so every reply.then in map has a live receiver until
// the program ends.
QObject *context() {
    static QObject *object = new QObject;
    return object;
}

Result<QJsonObject> bodyObject(const HttpResponse &response) {
    Result<QJsonObject> body = parseJsonObject(response.body);
    if (!body.ok())
        LogUtils::e(QStringLiteral("[API] %1 响应不是 JSON 对象: %2")
                        .arg(response.url.path(), body.error()));
    return body;
}

namespace {
Result<QJsonValue> data(const HttpResponse &response) {
    const Result<QJsonObject> body = bodyObject(response);
    if (!body.ok())
        return Result<QJsonValue>::failure(body.error());
    // A missing `data` key is no failure yet: it yields an undefined value, which the kind checks
    // in dataObject and dataList then reject.
    return body.value().value(QStringLiteral("data"));
}

QString kindError(const HttpResponse &response, const char *expected, const QJsonValue &got) {
    const QString error =
        QStringLiteral("%1: data expected %2, got %3")
            .arg(response.url.path(), QLatin1String(expected), JsonReader::typeName(got));
    LogUtils::e(QStringLiteral("[API] ") + error);
    return error;
}
} // namespace

Result<QJsonObject> dataObject(const HttpResponse &response) {
    const Result<QJsonValue> value = data(response);
    if (!value.ok())
        return fail(value.error());
    if (!value.value().isObject())
        return fail(kindError(response, "object", value.value()));
    return value.value().toObject();
}

Result<QJsonArray> dataList(const HttpResponse &response) {
    const Result<QJsonValue> value = data(response);
    if (!value.ok())
        return fail(value.error());
    if (!value.value().isArray())
        return fail(kindError(response, "list", value.value()));
    return value.value().toArray();
}

// The body is not looked at here, so only a failed reply fails the call.
Future<Unit> none(const Future<HttpResponse> &reply) {
    return map<Unit>(reply, [](const HttpResponse &) -> Result<Unit> { return Unit{}; });
}
} // namespace ApiReading
