/*
 * Checks what the records for transfer jobs, live lessons and text recognition accept, what they
 * refuse and the exact JSON they write back. Recognition results nest as pages, then lines, then
 * words and word units with points inside, and a failure in an inner part must come out through
 * each outer reader with the full path in its error text. Tables that carry a reader and a reply
 * as columns let one slot test different record types. kAbsent and kNull pass through withKey,
 * which turns the first into a missing key and the second into an explicit null.
 */
#include "models/model_live_lesson.h"
#include "models/model_transfer_result.h"
#include "models/model_xf_ocr.h"
#include "record_test_kit.h"
#include "replies.h"

#include <QJsonArray>

namespace {
using namespace replies;

// An Undefined value stands for no key at all, so a table can ask for a missing key in the same
// column that carries its values. Other values replace what the reply had, and the reply itself is
// not changed.
QByteArray withKey(const QByteArray &json, const QString &key, const QJsonValue &value) {
    QJsonObject object = parseObject(json);
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return compact(object);
}

const QJsonValue kAbsent = QJsonValue(QJsonValue::Undefined);
const QJsonValue kNull = QJsonValue(QJsonValue::Null);
} // namespace

class TestToolRecords : public QObject {
    Q_OBJECT
    static QList<RecordCase> recordCases() {
        // The fourth entry lists keys with rules of their own, tested further down: times,
        // filename and file_size take a value of any JSON type, while conf and angle must be sent
        // as numbers.
        return {
            {"ModelTransferResult",
             readerOf<ModelTransferResult>(),
             kTransferResult,
             {"times", "filename", "file_size"}},
            {"LiveLessonItem", readerOf<LiveLessonItem>(), kLiveLessonItem},
            {"ModelLiveLesson", readerOf<ModelLiveLesson>(), pageReply(kLiveLessonItem)},
            {"Coord", readerOf<Coord>(), kCoord},
            {"Words", readerOf<Words>(), kWords, {"conf"}},
            {"WordUnits", readerOf<WordUnits>(), kWordUnits, {"conf"}},
            {"Lines", readerOf<Lines>(), linesReply(), {"angle", "conf"}},
            {"Pages", readerOf<Pages>(), pagesReply(), {"angle"}},
            {"ModelXfOcr", readerOf<ModelXfOcr>(), xfOcrReply()},
        };
    }

private Q_SLOTS:
    RECORD_CASE_TESTS

    void jobCarriesLooseFieldsAsSent_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("sent");
        // Separate from sent because the two differ in one case: an absent key comes back as null.
        QTest::addColumn<QJsonValue>("written");
        // One value for each JSON type, plus a fraction. 65.5 must keep its fraction and the
        // object its contents; nothing is turned into text or a whole number.
        const QList<std::pair<const char *, QJsonValue>> values = {
            {"text", "00:01:05"},
            {"integer", 65536},
            {"fraction", 65.5},
            {"boolean", false},
            {"object", QJsonObject{{"s", 65}}},
            {"array", QJsonArray{1, "a"}},
            {"null", kNull},
        };
        // Three keys with seven values and one absent row each make 24 rows, named like times=text
        // or file_size=absent.
        for (const char *key : {"times", "filename", "file_size"}) {
            for (const auto &[label, value] : values)
                QTest::addRow("%s=%s", key, label) << QString(key) << value << value;
            QTest::addRow("%s=absent", key) << QString(key) << kAbsent << kNull;
        }
    }
    void jobCarriesLooseFieldsAsSent() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, sent);
        QFETCH(QJsonValue, written);
        const Result<QByteArray> read =
            readerOf<ModelTransferResult>()(parseObject(withKey(kTransferResult, key, sent)));
        QVERIFY2(read.ok(), qPrintable(read.error()));
        const QJsonObject back = parseObject(read.value());
        // value() gives Undefined for a missing key, so this first makes sure that the key was
        // written, even if its value is null.
        QVERIFY(back.contains(key));
        QCOMPARE(back.value(key), written);
    }

    // Rotation and confidence have no default: a reply without them is not read.
    void rotationAndConfidenceMustBeSent_data() {
        QTest::addColumn<RecordReader>("reader");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("ok");
        // Lines appears twice because it needs both numbers. Each row alters just one key, so the
        // other one can't be the cause of a failure.
        const QList<std::tuple<const char *, RecordReader, QByteArray, const char *>> places = {
            {"Words", readerOf<Words>(), kWords, "conf"},
            {"WordUnits", readerOf<WordUnits>(), kWordUnits, "conf"},
            {"Lines", readerOf<Lines>(), linesReply(), "angle"},
            {"Lines", readerOf<Lines>(), linesReply(), "conf"},
            {"Pages", readerOf<Pages>(), pagesReply(), "angle"},
        };
        // Zero is accepted, so what counts is the JSON type and not whether the value is set. The
        // text 0.5 is refused although it could be parsed as a number.
        const QList<std::tuple<const char *, QJsonValue, bool>> values = {
            {"absent", kAbsent, false}, {"null", kNull, false},           {"text", "0.5", false},
            {"boolean", true, false},   {"object", QJsonObject{}, false}, {"integer", 1, true},
            {"zero", 0, true},          {"fraction", 0.25, true},
        };
        // Five places by eight values give 40 rows, for example Lines.conf=zero, which must be
        // read.
        for (const auto &[record, reader, reply, key] : places)
            for (const auto &[label, value, ok] : values)
                QTest::addRow("%s.%s=%s", record, key, label)
                    << reader << reply << QString(key) << value << ok;
    }
    void rotationAndConfidenceMustBeSent() {
        QFETCH(RecordReader, reader);
        QFETCH(QByteArray, reply);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, ok);
        const Result<QByteArray> read = reader(parseObject(withKey(reply, key, value)));
        // A row can miss in two ways, so the message covers both: error() is asked for only when
        // the reading failed.
        QVERIFY2(read.ok() == ok, qPrintable(read.ok() ? "read, should fail" : read.error()));
        if (!ok) {
            // The leading dot ties the match to the field name, as in Words.conf: expected number.
            // Absent and null give the same wording as a wrong type.
            QVERIFY2(read.error().contains("." + key + ": expected number"),
                     qPrintable(read.error()));
            return;
        }
        // Compared as numbers, so it makes no difference whether 1 is written as 1 or 1.0.
        QCOMPARE(parseObject(read.value()).value(key).toDouble(), value.toDouble());
    }

    void badPartFailsTheWholeReply_data() {
        QTest::addColumn<RecordReader>("reader");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("where");
        // The broken reply is built from the inside out: a unit without conf goes into a line, and
        // that line into a page.
        const QByteArray unitWithoutConf = withKey(kWordUnits, "conf", kAbsent);
        // parseObject returns an object, so the list is wrapped under a throwaway key a and taken
        // out again as a JSON value.
        const QByteArray badLine = withKey(linesReply(), "word_units",
                                           parseObject("{\"a\":[" + unitWithoutConf + "]}")["a"]);
        // A good line goes first, which puts the bad one at index 1.
        const QByteArray badPage =
            withKey(pagesReply(), "lines",
                    parseObject("{\"a\":[" + linesReply() + "," + badLine + "]}")["a"]);
        QTest::newRow("unit-without-confidence")
            << readerOf<ModelXfOcr>() << QByteArray(R"({"pages":[)" + badPage + "]}")
            << "ModelXfOcr.pages[0]: Pages.lines[1]: Lines.word_units[0]: WordUnits.conf";
        // Coordinates are whole numbers, so 1.5 is refused while y is valid. center_point is a
        // single record, hence no index in the path.
        QTest::newRow("centre-x-fraction")
            << readerOf<WordUnits>()
            << withKey(kWordUnits, "center_point", QJsonObject{{"x", 1.5}, {"y", 2}})
            << "WordUnits.center_point: Coord.x";
        // An empty object passes as a point, since x and y may be missing. The text after it is
        // what fails, at index 1.
        QTest::newRow("outline-point-not-an-object")
            << readerOf<Words>() << withKey(kWords, "coord", QJsonArray{QJsonObject{}, "0,0"})
            << "Words.coord[1]";
        QTest::newRow("lesson-id-as-text") << readerOf<ModelLiveLesson>()
                                           << QByteArray(R"({"data":[)" + kLiveLessonItem + "," +
                                                         withKey(kLiveLessonItem, "id", "4") + "]}")
                                           << "ModelLiveLesson.data[1]: LiveLessonItem.id";
        // A text is not an object, so the path stops at the index and names no LiveLessonItem
        // field.
        QTest::newRow("lesson-not-an-object")
            << readerOf<ModelLiveLesson>() << QByteArray(R"({"data":["x"]})")
            << "ModelLiveLesson.data[0]";
    }
    void badPartFailsTheWholeReply() {
        QFETCH(RecordReader, reader);
        QFETCH(QByteArray, json);
        QFETCH(QString, where);
        const Result<QByteArray> read = reader(parseObject(json));
        QVERIFY(!read.ok());
        // Comparing only the start leaves the wording of the reason after the path open.
        QVERIFY2(read.error().startsWith(where), qPrintable(read.error()));
    }

    void mapsKeepTheirKeyOrder_data() {
        QTest::addColumn<RecordReader>("reader");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<QString>>("keys");
        QTest::newRow("ModelTransferResult")
            << readerOf<ModelTransferResult>() << kTransferResult
            << QList<QString>{"id",          "title",     "user_id",     "file_no",
                              "times",       "filename",  "file_size",   "complete_time",
                              "upload_time", "status",    "create_time", "update_time",
                              "error_code",  "error_msg", "content"};
        // An empty reply gives the same fifteen keys in the same order: no field of the job is
        // required, and what was not sent still gets its key.
        QTest::newRow("ModelTransferResult-empty")
            << readerOf<ModelTransferResult>() << QByteArray("{}")
            << QList<QString>{"id",          "title",     "user_id",     "file_no",
                              "times",       "filename",  "file_size",   "complete_time",
                              "upload_time", "status",    "create_time", "update_time",
                              "error_code",  "error_msg", "content"};
        // dy_url is checked on reading but not kept.
        QTest::newRow("LiveLessonItem")
            << readerOf<LiveLessonItem>() << kLiveLessonItem
            << QList<QString>{"status_text", "id",          "title",      "poseter_url", "scannum",
                              "times",       "video_url",   "cate",       "weigh",       "status",
                              "create_time", "update_time", "delete_time"};
        QTest::newRow("ModelXfOcr") << readerOf<ModelXfOcr>() << xfOcrReply()
                                    << QList<QString>{"pages", "category", "version"};
        // lines stands between angle and height, so the optional list has a fixed place inside the
        // map and is not added at the end.
        QTest::newRow("Pages") << readerOf<Pages>() << pagesReply()
                               << QList<QString>{"exception", "width", "angle", "lines", "height"};
        QTest::newRow("Lines") << readerOf<Lines>() << linesReply()
                               << QList<QString>{"exception", "coord", "words",
                                                 "angle",     "conf",  "word_units"};
        QTest::newRow("WordUnits") << readerOf<WordUnits>() << kWordUnits
                                   << QList<QString>{"center_point", "coord", "conf", "content"};
        QTest::newRow("Words") << readerOf<Words>() << kWords
                               << QList<QString>{"coord", "conf", "content"};
        QTest::newRow("Coord") << readerOf<Coord>() << kCoord << QList<QString>{"x", "y"};
    }
    void mapsKeepTheirKeyOrder() {
        QFETCH(RecordReader, reader);
        QFETCH(QByteArray, reply);
        QFETCH(QList<QString>, keys);
        const Result<QByteArray> written = reader(parseObject(reply));
        QVERIFY2(written.ok(), qPrintable(written.error()));
        // orderedKeys gets the written bytes. Parsing them into a QJsonObject first would sort the
        // keys and hide a wrong order.
        QCOMPARE(orderedKeys(written.value()), keys);
    }

    // Lists and the centre point are written back only when the reply had them; the other keys
    // are always written, null when not sent.
    void partsWrittenOnlyWhenSent_data() {
        QTest::addColumn<RecordReader>("reader");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("written");
        // A null list counts as not sent: pages is left out, while category and version are
        // written as null.
        QTest::newRow("reply-without-pages")
            << readerOf<ModelXfOcr>() << QByteArray(R"({"pages":null})")
            << QByteArray(R"({"category":null,"version":null})");
        // An empty list is kept as one. The reply goes from pages straight to version, yet
        // category is written between them, so the record sets the order and not the reply.
        QTest::newRow("reply-with-no-pages")
            << readerOf<ModelXfOcr>() << QByteArray(R"({"pages":[],"version":"v"})")
            << QByteArray(R"({"pages":[],"category":null,"version":"v"})");
        // angle has to be in the reply because a page without it is refused; 0 is enough.
        QTest::newRow("page-without-lines")
            << readerOf<Pages>() << QByteArray(R"({"angle":0})")
            << QByteArray(R"({"exception":null,"width":null,"angle":0,"height":null})");
        // coord and words were not sent and are left out, but the empty word_units stays.
        QTest::newRow("line-with-empty-units")
            << readerOf<Lines>() << QByteArray(R"({"angle":0.5,"conf":1,"word_units":[]})")
            << QByteArray(R"({"exception":null,"angle":0.5,"conf":1,"word_units":[]})");
        QTest::newRow("unit-without-centre")
            << readerOf<WordUnits>() << QByteArray(R"({"center_point":null,"conf":0.5})")
            << QByteArray(R"({"conf":0.5,"content":null})");
        // An empty centre is still a centre, so it is written with null for both values. With null
        // in place of the object, as in the row above, the key disappears.
        QTest::newRow("unit-with-empty-centre")
            << readerOf<WordUnits>() << QByteArray(R"({"center_point":{},"conf":0.5})")
            << QByteArray(R"({"center_point":{"x":null,"y":null},"conf":0.5,"content":null})");
        // total keeps its 0, which is a sent value and not the same as null.
        QTest::newRow("lesson-page-without-list")
            << readerOf<ModelLiveLesson>() << QByteArray(R"({"total":0})")
            << QByteArray(R"({"total":0,"per_page":null,"current_page":null,"last_page":null})");
    }
    void partsWrittenOnlyWhenSent() {
        QFETCH(RecordReader, reader);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, written);
        const Result<QByteArray> read = reader(parseObject(reply));
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read.value(), written);
    }

    void recognisedTextIsReachable() {
        const Result<ModelXfOcr> ocr = ModelXfOcr::fromJson(parseObject(xfOcrReply()));
        QVERIFY2(ocr.ok(), qPrintable(ocr.error()));
        // Pages, lines and units are optional, so going through -> needs a reply that holds them,
        // as xfOcrReply does. line refers into ocr and must not outlive it.
        const Lines &line = ocr->pages->first().lines->first();
        QCOMPARE(line.wordUnits->size(), 2);
        QCOMPARE(line.wordUnits->at(1).content, QStringLiteral("今天"));
        QCOMPARE(line.wordUnits->at(0).centerPoint->x, 150);
        QCOMPARE(line.words->first().conf, 0.97);
        QCOMPARE(ocr->pages->first().angle, 1.25);
    }
};

// A QCoreApplication is enough here, as the records are plain data. The .moc include must follow
// the class it belongs to.
QTEST_GUILESS_MAIN(TestToolRecords)
#include "tst_tool_records.moc"
