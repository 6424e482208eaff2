/*
 * Checks how the script and live-speech records are read from JSON replies and written back. A
 * canned reply is parsed, sometimes altered in one key, and handed to a record's fromJson or to a
 * readerOf reader. The outcome is either an error text naming the bad spot or a record whose
 * written form is compared. The _data slots fill tables that Qt Test feeds row by row to the slot
 * of the same name, so column names and types must match in both.
 */
#include "models/model_folder.h"
#include "models/model_live_word.h"
#include "models/model_word_list.h"
#include "record_test_kit.h"
#include "replies.h"

#include <QJsonArray>

namespace {
using namespace replies;

// Works on a parsed copy, so the shared reply stays as it was. insert replaces the value of an
// existing key, so the result differs from the reply in one place.
QByteArray withKey(const QByteArray &json, const QString &key, const QJsonValue &value) {
    QJsonObject object = parseObject(json);
    object.insert(key, value);
    return compact(object);
}

// Four UTF-8 bytes become two QChars, a surrogate pair. A cleaner that dropped just one half would
// leave a stray surrogate, and the comparison would show it.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the basic plane
} // namespace

class TestScriptRecords : public QObject {
    Q_OBJECT
    static QList<RecordCase> recordCases() {
        return {
            {"WordItem", readerOf<WordItem>(), kWordItem},
            {"ModelWordList", readerOf<ModelWordList>(), pageReply(kWordItem)},
            {"ModelFolder", readerOf<ModelFolder>(), kFolder},
            {"LiveWordItem", readerOf<LiveWordItem>(), kLiveWordItem},
            {"ModelLiveWord", readerOf<ModelLiveWord>(), pageReply(kLiveWordItem)},
        };
    }

private Q_SLOTS:
    RECORD_CASE_TESTS

    void contentArrivesCleaned_data() {
        QTest::addColumn<QJsonValue>("content");
        QTest::addColumn<QString>("expected");
        // Null, absent and empty content share one expected text, so users of the field need not
        // tell them apart.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString("");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QString("");
        QTest::newRow("empty") << QJsonValue("") << QString("");
        QTest::newRow("emoji-dropped")
            << QJsonValue("台词" + kEmoji + "好") << QStringLiteral("台词好");
        // Half a surrogate pair has no valid UTF-8 form, so it is put in as a bare QChar between a
        // and b.
        QTest::newRow("lone-surrogate-dropped")
            << QJsonValue(QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"))
            << QStringLiteral("ab");
        QTest::newRow("manuscript-tags-kept") << QJsonValue("<h1>开场</h1><b>大家好</b>")
                                              << QStringLiteral("<h1>开场</h1><b>大家好</b>");
    }
    void contentArrivesCleaned() {
        QFETCH(QJsonValue, content);
        QFETCH(QString, expected);
        // Both readers get both replies, so each table row makes four readings here.
        for (const QByteArray &reply : {kWordItem, kLiveWordItem}) {
            QJsonObject json = parseObject(reply);
            json.remove("content");
            // Undefined marks the absent row: the key has been removed and is not put back.
            if (!content.isUndefined())
                json.insert("content", content);
            const Result<QByteArray> word = readerOf<WordItem>()(json);
            const Result<QByteArray> speech = readerOf<LiveWordItem>()(json);
            for (const Result<QByteArray> &read : {word, speech}) {
                QVERIFY2(read.ok(), qPrintable(read.error()));
                // Written back as the cleaned text, never as null.
                QCOMPARE(parseObject(read.value()).value("content"), QJsonValue(expected));
            }
        }
        // Looks at the field itself and not only at what gets written. The absent row is sent as
        // null here.
        const Result<WordItem> item = WordItem::fromJson(parseObject(withKey(
            kWordItem, "content", content.isUndefined() ? QJsonValue(QJsonValue::Null) : content)));
        QCOMPARE(item->content, expected);
    }

    void pageListExistsOnlyWhenSent_data() {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<int>("count"); // -1: no list
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << -1;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << -1;
        QTest::newRow("empty") << QJsonValue(QJsonArray{}) << 0;
        // pageReply puts the item into its list twice, hence 2.
        QTest::newRow("two") << parseObject(pageReply(kWordItem)).value("data") << 2;
    }
    void pageListExistsOnlyWhenSent() {
        QFETCH(QJsonValue, data);
        QFETCH(int, count);
        QJsonObject json = parseObject(pageReply(kWordItem));
        json.remove("data");
        if (!data.isUndefined())
            json.insert("data", data);
        const Result<ModelWordList> page = ModelWordList::fromJson(json);
        QVERIFY2(page.ok(), qPrintable(page.error()));
        // -1 keeps a missing list apart from an empty one, which has size 0. The cast gives both
        // sides of the comparison the type int.
        QCOMPARE(page->data ? int(page->data->size()) : -1, count);
        // The page numbers come from pageReply and must survive whatever was done to data.
        QCOMPARE(page->total, 23);
        QCOMPARE(page->lastPage, 3);
        const QByteArray written = page->toJson().toJson();
        QList<QString> keys{"total", "per_page", "current_page", "last_page"};
        // data goes last, and only when a list was read, even an empty one. For the null row the
        // key is gone from the output although the reply had it.
        if (count >= 0)
            keys.append("data");
        QCOMPARE(orderedKeys(written), keys);
    }

    void badItemFailsTheWholePage_data() {
        QTest::addColumn<RecordReader>("reader");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("where");
        const QByteArray badWord = withKey(kWordItem, "id", "88231");
        // The good item comes first, so index 1 shows that the reader names the item that failed
        // and not just the list.
        QTest::newRow("script-id-as-text")
            << readerOf<ModelWordList>()
            << QByteArray(R"({"total":2,"data":[)" + kWordItem + "," + badWord + "]}")
            << "ModelWordList.data[1]: WordItem.id";
        QTest::newRow("script-position-fraction")
            << readerOf<ModelWordList>()
            << QByteArray(R"({"data":[)" + withKey(kWordItem, "last_position", 4.5) + "]}")
            << "ModelWordList.data[0]: WordItem.last_position";
        QTest::newRow("speech-content-as-number")
            << readerOf<ModelLiveWord>()
            << QByteArray(R"({"data":[)" + withKey(kLiveWordItem, "content", 1) + "]}")
            << "ModelLiveWord.data[0]: LiveWordItem.content";
        // With null in place of an item the path ends at the index, as there is no record whose
        // field could be named.
        QTest::newRow("item-not-an-object")
            << readerOf<ModelLiveWord>() << QByteArray(R"({"data":[null]})")
            << "ModelLiveWord.data[0]";
    }
    void badItemFailsTheWholePage() {
        QFETCH(RecordReader, reader);
        QFETCH(QByteArray, json);
        QFETCH(QString, where);
        const Result<QByteArray> read = reader(parseObject(json));
        QVERIFY(!read.ok());
        QVERIFY2(read.error().startsWith(where), qPrintable(read.error()));
    }

    void scriptWrittenBackKeepsEveryKeyButType() {
        const QJsonObject sent = parseObject(kWordItem);
        const Result<WordItem> item = WordItem::fromJson(sent);
        QVERIFY2(item.ok(), qPrintable(item.error()));
        QCOMPARE(item->type, 1);
        const QByteArray written = item->toJson().toJson();
        // The brackets around the list keep its commas from splitting the macro's arguments. type
        // was read as 1 above, yet it is not among these fourteen keys.
        QCOMPARE(orderedKeys(written),
                 (QList<QString>{"id", "title", "content", "user_id", "folder_id", "weigh",
                                 "status", "create_time", "update_time", "delete_time",
                                 "description", "folder_title", "last_position", "is_top"}));
        // QJsonObject sorts its keys, so this comparison covers the values alone; the order was
        // checked above on the raw text.
        QJsonObject expected = sent;
        expected.remove("type");
        QCOMPARE(parseObject(written), expected);
    }

    void mapsKeepTheirKeyOrder_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QList<QString>>("keys");
        // The record is read and written while the table is built, so the test slot only compares
        // keys.
        QTest::newRow("ModelFolder")
            << readerOf<ModelFolder>()(parseObject(kFolder)).value()
            << QList<QString>{"id",          "title",       "user_id",       "create_time",
                              "update_time", "delete_time", "dialogue_count"};
        QTest::newRow("LiveWordItem")
            << readerOf<LiveWordItem>()(parseObject(kLiveWordItem)).value()
            << QList<QString>{"cate_text",   "status_text", "id",    "title",
                              "content",     "scannum",     "cate",  "create_time",
                              "update_time", "delete_time", "weigh", "status",
                              "description"};
    }
    void mapsKeepTheirKeyOrder() {
        QFETCH(QByteArray, written);
        QFETCH(QList<QString>, keys);
        QCOMPARE(orderedKeys(written), keys);
    }

    void absentValuesAreWrittenAsNull() {
        // 17.0 is a whole number and comes back as 17. The exact text also fixes the key order and
        // shows a null for each of the six keys not sent.
        const Result<ModelFolder> folder = ModelFolder::fromJson(parseObject(R"({"id":17.0})"));
        QVERIFY2(folder.ok(), qPrintable(folder.error()));
        QCOMPARE(folder->toJson().toJson(),
                 QByteArray(R"({"id":17,"title":null,"user_id":null,"create_time":null,)"
                            R"("update_time":null,"delete_time":null,"dialogue_count":null})"));
    }
};

// Runs the slots under QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestScriptRecords)
#include "tst_script_records.moc"
