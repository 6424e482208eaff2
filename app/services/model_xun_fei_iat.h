#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One result frame of the cloud dictation service and its parts. Every field is optional: a
// missing key gives none. The parts live in their own namespace, because the service calls the
// recognition result "Result" like the program's own value-or-error type.
namespace XunFei {

// One candidate word.
struct Cw {
    std::optional<QString> w;
    std::optional<qint64> sc;

    static ::Result<Cw> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};

// One word slot with its candidates.
struct Ws {
    std::optional<QList<Cw>> cw;
    std::optional<qint64> bg;

    static ::Result<Ws> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};

// The recognition result of a frame.
struct Result {
    std::optional<QList<Ws>> ws;
    std::optional<qint64> sn;
    std::optional<bool> ls;
    std::optional<qint64> bg;
    std::optional<qint64> ed;
    std::optional<QString> pgs; // "apd" appends
    std::optional<QList<qint64>> rg;

    static ::Result<Result> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};

} // namespace XunFei

struct ModelXunFeiIAT {
    std::optional<XunFei::Result> result;
    std::optional<qint64> status; // 2 marks the last result of the dictation

    static Result<ModelXunFeiIAT> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
