/*
 * Converts a nested recognition message between JSON and records: ModelXunFeiIAT holds a Result,
 * which holds a list of Ws, each with a list of Cw. Each fromJson reads its fields through a
 * JsonReader and lets finish produce the outcome; nested records are read by the reader's record
 * and recordList. The toJson methods go down the same tree. Absent nested records and lists are
 * left out of the output, while other absent fields are written as null.
 */
#include "services/model_xun_fei_iat.h"

#include "core/json/json_reader.h"

namespace {
template <typename T> QJsonValue orNull(const std::optional<T> &value) {
    // Tests whether a value is present, not what it is: false and 0 are written as themselves, and
    // only an absent value becomes null.
    return value ? QJsonValue(*value) : QJsonValue();
}

// A missing key and an explicit null both give nullopt and never reach the reader, so neither
// counts as an error. A value of any other kind is left to the reader to judge. The text and
// boolean helpers below follow the same rule.
template <typename T>
std::optional<QList<T>> optionalList(JsonReader &reader, const QJsonObject &json,
                                     const QString &key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return reader.recordList<T>(key);
}

template <typename T> QList<OrderedJsonObject> toJsonList(const QList<T> &items) {
    QList<OrderedJsonObject> list;
    for (const T &item : items)
        list.append(item.toJson());
    return list;
}

std::optional<QString> optionalText(JsonReader &reader, const QJsonObject &json,
                                    const QString &key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return reader.text(key);
}

std::optional<bool> optionalBoolean(JsonReader &reader, const QJsonObject &json,
                                    const QString &key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return reader.boolean(key);
}
} // namespace

namespace XunFei {

::Result<Cw> Cw::fromJson(const QJsonObject &json) {
    // Inside this namespace Result names the record, so the return types need the leading :: to
    // reach the general Result template.
    JsonReader reader(json, QStringLiteral("Cw"));
    Cw cw;
    cw.w = optionalText(reader, json, QStringLiteral("w"));
    cw.sc = reader.optionalInteger(QStringLiteral("sc"));
    return reader.finish(cw);
}

OrderedJsonObject Cw::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("w"), orNull(w)).insert(QStringLiteral("sc"), orNull(sc));
    return json;
}

::Result<Ws> Ws::fromJson(const QJsonObject &json) {
    JsonReader reader(json, QStringLiteral("Ws"));
    Ws ws;
    ws.cw = optionalList<Cw>(reader, json, QStringLiteral("cw"));
    ws.bg = reader.optionalInteger(QStringLiteral("bg"));
    return reader.finish(ws);
}

OrderedJsonObject Ws::toJson() const {
    OrderedJsonObject json;
    // An absent list drops the key, whereas a present but empty list is written as [].
    if (cw)
        json.insert(QStringLiteral("cw"), toJsonList(*cw));
    json.insert(QStringLiteral("bg"), orNull(bg));
    return json;
}

::Result<Result> Result::fromJson(const QJsonObject &json) {
    JsonReader reader(json, QStringLiteral("Result"));
    Result result;
    result.ws = optionalList<Ws>(reader, json, QStringLiteral("ws"));
    result.sn = reader.optionalInteger(QStringLiteral("sn"));
    result.ls = optionalBoolean(reader, json, QStringLiteral("ls"));
    result.bg = reader.optionalInteger(QStringLiteral("bg"));
    result.ed = reader.optionalInteger(QStringLiteral("ed"));
    result.pgs = optionalText(reader, json, QStringLiteral("pgs"));
    const QJsonValue rg = json.value(QStringLiteral("rg"));
    // Read by hand because the items are plain integers, not records. As with the helpers, missing
    // or null leaves rg unset.
    if (!rg.isUndefined() && !rg.isNull()) {
        QList<qint64> numbers;
        const QJsonArray items = reader.array(QStringLiteral("rg"));
        for (const QJsonValue &item : items) {
            const auto number = JsonReader::integralValue(item);
            // One item that is not an integer fails the whole record at once, without going
            // through finish. [2, 5] gives a list of two numbers.
            if (!number)
                return fail(QStringLiteral("Result.rg: expected a list of integers"));
            numbers.append(*number);
        }
        result.rg = numbers;
    }
    return reader.finish(result);
}

OrderedJsonObject Result::toJson() const {
    OrderedJsonObject json;
    if (ws)
        json.insert(QStringLiteral("ws"), toJsonList(*ws));
    // Stays empty when rg is absent; the insert below tells the cases apart, writing null for an
    // absent rg and [] for an empty one.
    QJsonArray rgList;
    if (rg)
        for (qint64 n : *rg)
            rgList.append(n);
    json.insert(QStringLiteral("sn"), orNull(sn))
        .insert(QStringLiteral("ls"), orNull(ls))
        .insert(QStringLiteral("bg"), orNull(bg))
        .insert(QStringLiteral("ed"), orNull(ed))
        .insert(QStringLiteral("pgs"), orNull(pgs))
        .insert(QStringLiteral("rg"), rg ? QJsonValue(rgList) : QJsonValue());
    return json;
}

} // namespace XunFei

Result<ModelXunFeiIAT> ModelXunFeiIAT::fromJson(const QJsonObject &json) {
    JsonReader reader(json, QStringLiteral("ModelXunFeiIAT"));
    ModelXunFeiIAT model;
    model.result = reader.record<XunFei::Result>(QStringLiteral("result"));
    model.status = reader.optionalInteger(QStringLiteral("status"));
    return reader.finish(model);
}

OrderedJsonObject ModelXunFeiIAT::toJson() const {
    OrderedJsonObject json;
    // The output can differ from the input it was read from: an absent result stays out, but a
    // status that was missing comes back as null.
    if (result)
        json.insert(QStringLiteral("result"), result->toJson());
    json.insert(QStringLiteral("status"), orNull(status));
    return json;
}
