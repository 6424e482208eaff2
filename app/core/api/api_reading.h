#pragma once

#include "core/api/http_types.h"
#include "core/async/future.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

// Turning an accepted reply into the endpoint's result: the envelope's `data`, checked for the
// kind the endpoint reads, then its record. A wrong kind fails the call with a clear error.
namespace ApiReading {
Result<QJsonObject> bodyObject(const HttpResponse &response);
Result<QJsonObject> dataObject(const HttpResponse &response);
Result<QJsonArray> dataList(const HttpResponse &response);
// Logs the failure at E (the HTTP layer already showed its toast) and passes it on.
QObject *context();

template <typename T>
Future<T> map(const Future<HttpResponse> &reply,
              std::function<Result<T>(const HttpResponse &)> read) {
    Future<T> result;
    reply.then(context(), [result, read](const Result<HttpResponse> &response) {
        if (!response.ok())
            return result.complete(Result<T>::failure(response.error()));
        result.complete(read(response.value()));
    });
    return result;
}

template <typename T> Future<T> record(const Future<HttpResponse> &reply) {
    return map<T>(reply, [](const HttpResponse &response) -> Result<T> {
        const Result<QJsonObject> data = dataObject(response);
        if (!data.ok())
            return Result<T>::failure(data.error());
        return T::fromJson(data.value());
    });
}

Future<Unit> none(const Future<HttpResponse> &reply);
} // namespace ApiReading
