#pragma once

#include "core/async/result.h"

#include <QJsonObject>

#include <optional>

// The reply envelope as far as the HTTP layer checks it: code 1 is success, 4001 means the
// account was signed in on another computer; `data` is read by each endpoint itself.
struct ErrorMessageModel {
    static constexpr qint64 kSuccess = 1;
    static constexpr qint64 kSignedInElsewhere = 4001;

    std::optional<qint64> code;
    std::optional<qint64> time;
    std::optional<QString> msg;

    static Result<ErrorMessageModel> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
