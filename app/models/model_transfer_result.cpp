/*
 * Reads and writes a flat record through three tables: typed leading fields, loosely typed fields,
 * typed trailing fields. Both directions walk the tables in the same order, so a row's place
 * decides where its key is written.
 */
#include "models/model_transfer_result.h"

#include "models/record_fields.h"

namespace {
using Record = ModelTransferResult;

const RecordField<Record> kLeading[] = {
    {"id", &Record::id},
    {"title", &Record::title},
    {"user_id", &Record::userId},
    {"file_no", &Record::fileNo},
};

// RecordField has no alternative for a QJsonValue member, so these fields need a row type of their
// own.
struct LooseField {
    const char *key;
    QJsonValue Record::*member;
};
const LooseField kLoose[] = {
    {"times", &Record::times},
    {"filename", &Record::filename},
    {"file_size", &Record::fileSize},
};

const RecordField<Record> kTrailing[] = {
    {"complete_time", &Record::completeTime},
    {"upload_time", &Record::uploadTime},
    {"status", &Record::status},
    {"create_time", &Record::createTime},
    {"update_time", &Record::updateTime},
    {"error_code", &Record::errorCode},
    {"error_msg", &Record::errorMsg},
    {"content", &Record::content},
};
} // namespace

Result<ModelTransferResult> ModelTransferResult::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelTransferResult"));
    Record job;
    record_fields::read<Record>(in, job, kLeading);
    // Taken from the object itself, not through the reader, so a value of any JSON type is
    // accepted here.
    for (const LooseField &field : kLoose) {
        const QJsonValue value = json.value(QString::fromLatin1(field.key));
        // QJsonObject::value() gives Undefined for a missing key, which is stored as Null. A
        // "times" of 12 or "12" keeps its type.
        job.*field.member = value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
    }
    record_fields::read<Record>(in, job, kTrailing);
    return in.finish(std::move(job));
}

OrderedJsonObject ModelTransferResult::toJson() const {
    OrderedJsonObject out;
    record_fields::write<Record>(out, *this, kLeading);
    for (const LooseField &field : kLoose)
        out.insert(QString::fromLatin1(field.key), this->*field.member);
    record_fields::write<Record>(out, *this, kTrailing);
    return out;
}
