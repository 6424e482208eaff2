#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One transcription job as the transcription service reports it on a status query.
struct ModelTransferResult {
    std::optional<qint64> id;
    QString title;
    std::optional<qint64> userId;
    QString fileNo;
    // The service sends these in no fixed type; they are carried as sent (null when absent).
    QJsonValue times = QJsonValue::Null;
    QJsonValue filename = QJsonValue::Null;
    QJsonValue fileSize = QJsonValue::Null;
    QString completeTime;
    QString uploadTime;
    std::optional<qint64> status; // 2 finished, -1 failed, anything else still running
    QString createTime;
    QString updateTime;
    QString errorCode;
    QString errorMsg;
    QString content; // the transcribed text, a manuscript or plain text

    static Result<ModelTransferResult> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
