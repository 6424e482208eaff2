/*
 * Covers both directions of JSON handling: typed reads from a parsed object, and output that keeps
 * the order of insertion. Reads on a JsonReader return a value and leave any fault in the reader,
 * so the tests read first and then ask ok() and error(). The ordered objects are compared as exact
 * bytes, since a comparison as QJsonObject would not notice a changed order.
 */
#include "core/json/json_reader.h"
#include "core/json/ordered_json.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(json).object(); }
} // namespace

class TestJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void integers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QByteArray(R"({"n":800})") << true << qint64(800);
        // A number written with a decimal point still counts as an integer when its fraction is
        // zero: 800.0 reads as 800.
        QTest::newRow("integral-double") << QByteArray(R"({"n":800.0})") << true << qint64(800);
        QTest::newRow("negative") << QByteArray(R"({"n":-3})") << true << qint64(-3);
        // An absent key and an explicit null both give the default, the 5 that integers() passes,
        // and neither is a fault.
        QTest::newRow("absent-default") << QByteArray(R"({})") << true << qint64(5);
        QTest::newRow("null-default") << QByteArray(R"({"n":null})") << true << qint64(5);
        // In the failing rows the value column is a filler; integers() compares it only when ok is
        // true.
        QTest::newRow("fraction") << QByteArray(R"({"n":1.5})") << false << qint64(0);
        QTest::newRow("string") << QByteArray(R"({"n":"800"})") << false << qint64(0);
        QTest::newRow("boolean") << QByteArray(R"({"n":true})") << false << qint64(0);
        QTest::newRow("beyond-53-bits") << QByteArray(R"({"n":1e300})") << false << qint64(0);
    }
    void integers() {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        JsonReader reader(QJsonDocument::fromJson(json).object(), "Rec");
        const qint64 read = reader.integer("n", 5);
        QCOMPARE(reader.ok(), ok);
        if (ok)
            QCOMPARE(read, value);
        else
            QVERIFY(reader.error().startsWith("Rec.n: "));
    }

    void firstFaultIsKept() {
        // "a" and "b" both hold numbers and fail, while "c" reads well. The error must still name
        // "a": neither a later fault nor a later success replaces it.
        JsonReader reader(parse(R"({"a":1,"b":2,"c":"x"})"), "Rec");
        reader.text("a");
        reader.boolean("b");
        reader.text("c");
        QVERIFY(!reader.ok());
        QCOMPARE(reader.error(), QStringLiteral("Rec.a: expected string, got number"));
    }

    void textsAndLists() {
        JsonReader reader(parse(R"({"t":"台词","l":["a","b"],"z":null,"extra":{}})"), "Rec");
        QCOMPARE(reader.text("t"), QStringLiteral("台词"));
        QCOMPARE(reader.textList("l"), QList<QString>({"a", "b"}));
        QCOMPARE(reader.text("z", "dflt"), QStringLiteral("dflt"));
        QVERIFY(reader.ok());
        // "t" holds a string, not a list. This read comes last because a fault stays in the reader
        // and would spoil the ok() check above.
        reader.textList("t");
        QVERIFY(!reader.ok());
    }

    void parseRejectsNonObjects_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("array") << QByteArray("[1]");
        QTest::newRow("garbage") << QByteArray("<html>");
        QTest::newRow("truncated") << QByteArray(R"({"a":)");
        QTest::newRow("invalid-utf8") << QByteArray("{\"a\":\"\xff\xfe\"}");
        QTest::newRow("empty") << QByteArray();
    }
    void parseRejectsNonObjects() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!parseJsonObject(bytes).ok());
    }

    void orderedObjectKeepsInsertionOrder() {
        OrderedJsonObject nested;
        nested.insert("z", 1).insert("a", QStringLiteral("\"q\""));
        OrderedJsonObject object;
        // "speed" is inserted twice: the second value, 900, replaces 800, but the key keeps its
        // first place.
        object.insert("speed", 800).insert("font_size", 40.5).insert("color", nested)
              .insert("speed", 900);
        QCOMPARE(object.toJson(),
                 QByteArray("{\"speed\":900,\"font_size\":40.5,\"color\":{\"z\":1,\"a\":\"\\\"q\\\"\"}}"));
        QCOMPARE(object.keys(), QList<QString>({"speed", "font_size", "color"}));
    }

    void orderedListsOfRecords() {
        OrderedJsonObject first;
        first.insert("z", 1).insert("a", 2);
        OrderedJsonObject page;
        page.insert("total", 2).insert("data", QList<OrderedJsonObject>{first, first});
        // An empty list must be written as [] and not left out.
        page.insert("empty", QList<OrderedJsonObject>{});
        QCOMPARE(page.toJson(),
                 QByteArray(R"({"total":2,"data":[{"z":1,"a":2},{"z":1,"a":2}],"empty":[]})"));
        const QJsonObject plain = page; // the order is lost, the content is not
        QCOMPARE(plain.value("data").toArray().size(), 2);
        QCOMPARE(plain.value("data").toArray().at(1).toObject().value("a"), QJsonValue(2));
    }
};

QTEST_MAIN(TestJson)
#include "tst_json.moc"
