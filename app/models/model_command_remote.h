#pragma once

#include "core/async/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The payload of a remote-control message: a command and its argument.
struct RemoteItem {
    QString tag;
    QJsonValue value; // any JSON value; undefined when absent
    QString to;
    QString from; // set by the relay or the sending peer; "control" marks a controller
    QString localMode;
    std::optional<bool> isMemory;

    static Result<RemoteItem> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One message of the relay: "connect", "message" or "close", with a code (1 delivered, 4001
// signed in elsewhere) and, for a delivered command, its payload.
struct ModelCommandRemote {
    QString type;
    std::optional<qint64> code;
    QString msg;
    std::optional<RemoteItem> data;

    static Result<ModelCommandRemote> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
