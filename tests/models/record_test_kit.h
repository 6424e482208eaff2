#pragma once

#include "core/async/result.h"
#include "core/json/json_reader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QTest>

#include <functional>

// Reads a JSON object as one record type and, when that works, writes the record back as
// ordered JSON text, so a test can check both directions through one function.
using RecordReader = std::function<Result<QByteArray>(const QJsonObject &)>;

template <typename R> RecordReader readerOf() {
    return [](const QJsonObject &json) -> Result<QByteArray> {
        const Result<R> record = R::fromJson(json);
        if (!record.ok())
            return fail(record.error());
        return record.value().toJson().toJson();
    };
}

// One record type with a reply of the kind the service sends for it. Every key of the reply
// is checked against every JSON type: the reply's own type must read, so must null and an
// absent key, every other type must fail. Numbers meant as reals carry a fraction in the
// reply, integers are written without one.
struct RecordCase {
    const char *name;
    RecordReader read;
    QByteArray reply;
    QSet<QString> skippedKeys = {}; // keys with rules of their own, tested on their own
};

QJsonObject parseObject(const QByteArray &json);
QByteArray compact(const QJsonObject &object);
QList<QString> orderedKeys(const QByteArray &json);

// Adds the columns "reader", "json", "key", "ok" and one row per key and JSON type of each case.
void addKeyTypeRows(const QList<RecordCase> &cases);
// Adds the columns "reader" and "json" and one row per case: its reply as sent.
void addReplyRows(const QList<RecordCase> &cases);

Q_DECLARE_METATYPE(RecordReader)

// The checks every record type gets, as test functions of a Qt Test class whose
// recordCases() lists its record types.
#define RECORD_CASE_TESTS                                                                          \
    void everyKeyHasOneType_data() {                                                               \
        addKeyTypeRows(recordCases());                                                             \
    }                                                                                              \
    void everyKeyHasOneType() {                                                                    \
        checkKeyType();                                                                            \
    }                                                                                              \
    void repliesReadAndRoundTrip_data() {                                                          \
        addReplyRows(recordCases());                                                               \
    }                                                                                              \
    void repliesReadAndRoundTrip() {                                                               \
        checkRoundTrip();                                                                          \
    }

// Bodies of the tests above, reading the current data row.
void checkKeyType();
void checkRoundTrip();
