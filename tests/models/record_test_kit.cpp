/*
 * Builds Qt Test data rows from sample replies and supplies the bodies that check them. The row
 * builders alter one key of a reply at a time and store the changed JSON beside the expected
 * outcome; the check bodies fetch a row, run its reader and compare. The two sides meet in the
 * column names and types, so a change to a column in a builder needs the same change in its check.
 * Sample data that cannot be used stops the whole test program through qFatal instead of failing
 * one row.
 */
#include "record_test_kit.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
enum class Kind { Text, Integer, Real, Object, List };

// The sample value serves as the schema: 1 makes a key Integer, 52.5 makes it Real. A null or
// boolean sample matches no kind and aborts, so such a key cannot appear in a reply unless it is
// skipped.
Kind kindOf(const QJsonValue &value) {
    if (value.isString())
        return Kind::Text;
    if (value.isObject())
        return Kind::Object;
    if (value.isArray())
        return Kind::List;
    if (!value.isDouble())
        qFatal("a test reply must give each key a value of its type");
    return JsonReader::integralValue(value) ? Kind::Integer : Kind::Real;
}

struct Probe {
    const char *label;
    QJsonValue value;
    QList<Kind> readsAs; // kinds for which this value is acceptable
};

// An empty readsAs list means the value must fail for every kind. That holds for array-of-numbers
// even on a List key, because there the element type is wrong, while an empty array has no element
// to reject.
QList<Probe> probes() {
    return {
        {"string", QStringLiteral("800"), {Kind::Text}},
        {"empty-string", QStringLiteral(""), {Kind::Text}},
        {"integer", 800, {Kind::Integer, Kind::Real}},
        {"integral-double", 800.0, {Kind::Integer, Kind::Real}},
        {"fraction", 1.5, {Kind::Real}},
        {"boolean", true, {}},
        {"object", QJsonObject{}, {Kind::Object}},
        {"array", QJsonArray{}, {Kind::List}},
        {"array-of-numbers", QJsonArray{1, 2}, {}},
        {"null",
         QJsonValue(QJsonValue::Null),
         {Kind::Text, Kind::Integer, Kind::Real, Kind::Object, Kind::List}},
    };
}
} // namespace

QJsonObject parseObject(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("test reply is not a JSON object: %s", qPrintable(error.errorString()));
    return document.object();
}

QByteArray compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Needs valid compact JSON. For {"a":{"b":1},"c":2} it returns a and c, since b sits at depth two.
QList<QString> orderedKeys(const QByteArray &json) {
    // QJsonDocument sorts keys, so the order is taken from the text: the top-level keys are the
    // strings at depth one that a colon follows.
    QList<QString> keys;
    int depth = 0;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        else if (c == '"') {
            qsizetype end = i + 1;
            // A backslash skips the character after it too, so an escaped quote does not end the
            // string.
            while (json.at(end) != '"')
                end += json.at(end) == '\\' ? 2 : 1;
            if (depth == 1 && json.at(end + 1) == ':')
                keys.append(QString::fromUtf8(json.mid(i + 1, end - i - 1)));
            // Resuming at the closing quote keeps brackets inside strings from changing the depth.
            i = end;
        }
    }
    return keys;
}

void addKeyTypeRows(const QList<RecordCase> &cases) {
    QTest::addColumn<RecordReader>("reader");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ok");
    for (const RecordCase &record : cases) {
        const QJsonObject reply = parseObject(record.reply);
        for (auto it = reply.begin(); it != reply.end(); ++it) {
            if (record.skippedKeys.contains(it.key()))
                continue;
            const Kind kind = kindOf(it.value());
            // Each variant starts from the full reply, so a wrong outcome can be tied to this one
            // key.
            QJsonObject without = reply;
            without.remove(it.key());
            QTest::addRow("%s.%s=absent", record.name, qPrintable(it.key()))
                << record.read << compact(without) << it.key() << true;
            // With the absent row this makes eleven rows per key. An Integer key must read 800,
            // 800.0 and null, and must fail on 1.5 and the rest.
            for (const Probe &probe : probes()) {
                QJsonObject changed = reply;
                changed.insert(it.key(), probe.value);
                QTest::addRow("%s.%s=%s", record.name, qPrintable(it.key()), probe.label)
                    << record.read << compact(changed) << it.key() << probe.readsAs.contains(kind);
            }
        }
    }
}

void addReplyRows(const QList<RecordCase> &cases) {
    QTest::addColumn<RecordReader>("reader");
    QTest::addColumn<QByteArray>("json");
    for (const RecordCase &record : cases)
        QTest::addRow("%s", record.name) << record.read << record.reply;
}

void checkKeyType() {
    QFETCH(RecordReader, reader);
    QFETCH(QByteArray, json);
    QFETCH(QString, key);
    QFETCH(bool, ok);
    const Result<QByteArray> read = reader(parseObject(json));
    QVERIFY2(read.ok() == ok,
             qPrintable(read.ok() ? QStringLiteral("read, should fail") : read.error()));
    // The error has to name the altered key, or a failure caused by something else would pass.
    if (!ok)
        QVERIFY2(read.error().contains(key), qPrintable(read.error()));
}

void checkRoundTrip() {
    QFETCH(RecordReader, reader);
    QFETCH(QByteArray, json);
    const Result<QByteArray> first = reader(parseObject(json));
    QVERIFY2(first.ok(), qPrintable(first.error()));
    // The second reading is compared with the first output, not with the reply, because a record
    // may drop or reorder keys when written.
    const Result<QByteArray> second = reader(parseObject(first.value()));
    QVERIFY2(second.ok(), qPrintable(second.error()));
    QCOMPARE(second.value(), first.value());

    // Keys the program does not know are ignored.
    QJsonObject extra = parseObject(json);
    extra.insert(QStringLiteral("added_by_a_newer_server"), QJsonObject{{"id", "x"}});
    const Result<QByteArray> withExtra = reader(extra);
    QVERIFY2(withExtra.ok(), qPrintable(withExtra.error()));
    QCOMPARE(withExtra.value(), first.value());
}
