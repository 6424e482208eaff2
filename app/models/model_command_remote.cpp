/*
 * Converts relay messages and their payload to and from JSON, the message reading and writing its
 * payload through RemoteItem. Output is a plain QJsonObject, which keeps its keys sorted, so no
 * key order is promised.
 */
#include "models/model_command_remote.h"

#include "core/json/json_reader.h"

Result<RemoteItem> RemoteItem::fromJson(const QJsonObject &json) {
    JsonReader reader(json, QStringLiteral("RemoteItem"));
    RemoteItem item;
    item.tag = reader.text(QStringLiteral("tag"));
    // Taken straight from the object, past the reader, since an argument of any JSON type is
    // accepted.
    item.value = json.value(QStringLiteral("value"));
    item.to = reader.text(QStringLiteral("to"));
    item.from = reader.text(QStringLiteral("from"));
    item.localMode = reader.text(QStringLiteral("localMode"));
    const QJsonValue isMemory = json.value(QStringLiteral("isMemory"));
    // Tested first so that absent or null stays unset, distinct from an explicit false.
    if (!isMemory.isUndefined() && !isMemory.isNull())
        item.isMemory = reader.boolean(QStringLiteral("isMemory"));
    return reader.finish(item);
}

QJsonObject RemoteItem::toJson() const {
    return {{QStringLiteral("tag"), tag},
            {QStringLiteral("value"), value.isUndefined() ? QJsonValue() : value},
            {QStringLiteral("to"), to},
            {QStringLiteral("from"), from},
            {QStringLiteral("localMode"), localMode},
            {QStringLiteral("isMemory"), isMemory ? QJsonValue(*isMemory) : QJsonValue()}};
}

Result<ModelCommandRemote> ModelCommandRemote::fromJson(const QJsonObject &json) {
    JsonReader reader(json, QStringLiteral("ModelCommandRemote"));
    ModelCommandRemote command;
    command.type = reader.text(QStringLiteral("type"));
    command.code = reader.optionalInteger(QStringLiteral("code"));
    command.msg = reader.text(QStringLiteral("msg"));
    command.data = reader.record<RemoteItem>(QStringLiteral("data"));
    return reader.finish(command);
}

QJsonObject ModelCommandRemote::toJson() const {
    QJsonObject json{{QStringLiteral("type"), type},
                     {QStringLiteral("code"), code ? QJsonValue(*code) : QJsonValue()},
                     {QStringLiteral("msg"), msg}};
    // Unlike code, which is written as null when unset, a missing payload leaves its key out.
    if (data)
        json.insert(QStringLiteral("data"), data->toJson());
    return json;
}
