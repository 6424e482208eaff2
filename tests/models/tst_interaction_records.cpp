/*
 * Tests the records for folders, their content and random lines, both reading from JSON and
 * writing back. Shared row builders cover the type of each key and the round trip, while the
 * remaining tests cover what those cannot express: missing against empty lists, element order, the
 * order of written keys and the path in an error message. Larger replies are joined as text from
 * the constants in replies, and withKey derives broken or altered variants. Output whose key order
 * matters goes straight to orderedKeys, since a detour through parseObject would sort the keys.
 */
#include "models/model_interaction_get_rand_list.h"
#include "models/model_yule_folder.h"
#include "models/model_yule_folder_content.h"
#include "record_test_kit.h"
#include "replies.h"

namespace {
using namespace replies;

// Puts a comma before each item but the first, so a count of 2 gives [item,item] and a count of 0
// gives [].
QByteArray list(const QByteArray &item, int count) {
    QByteArray out = "[";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + item;
    return out + "]";
}

// Replaces the key or adds it if absent. A null value is stored as null and does not remove the
// key. The result comes back with sorted keys, so it is no use as input where key order counts.
QByteArray withKey(const QByteArray &json, const QString &key, const QJsonValue &value) {
    QJsonObject object = parseObject(json);
    object.insert(key, value);
    return compact(object);
}

// The lists differ in length, 3 and 1, so a reader that mixed them up would fail the "both" row.
QByteArray folderReply() {
    return R"({"showList":)" + list(kFolderItem, 3) + R"(,"hiddenList":)" + list(kFolderItem, 1) +
           "}";
}

QByteArray folderContentReply() {
    return R"({"list":)" + list(contentItemReply(), 2) +
           R"(,"is_system":1,"system_pop":3,"user_pop":0})";
}

QByteArray randListReply() {
    return R"({"sysList":)" + list(kRandomContent, 2) + R"(,"userList":)" +
           list(kRandomContent, 1) + R"(,"system_pop":2,"user_pop":1})";
}
} // namespace

class TestInteractionRecords : public QObject {
    Q_OBJECT
    static QList<RecordCase> recordCases() {
        // Nested records are listed on their own as well: a parent's row checks that category is
        // an object, and the Category entry checks the keys inside it.
        return {
            {"FolderItem", readerOf<FolderItem>(), kFolderItem},
            {"ModelYuleFolder", readerOf<ModelYuleFolder>(), folderReply()},
            {"Category", readerOf<Category>(), kCategory},
            {"ContentItem", readerOf<ContentItem>(), contentItemReply()},
            {"ModelYuleFolderContent", readerOf<ModelYuleFolderContent>(), folderContentReply()},
            {"RandomContent", readerOf<RandomContent>(), kRandomContent},
            {"ModelInteractionGetRandList", readerOf<ModelInteractionGetRandList>(),
             randListReply()},
        };
    }

private Q_SLOTS:
    // Qt Test calls each _data slot before the test of the same name, which then runs once per
    // row.
    RECORD_CASE_TESTS

    void listsExistOnlyWhenSent_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("shown");  // -1: no list
        QTest::addColumn<int>("hidden"); // -1: no list
        QTest::newRow("both") << folderReply() << 3 << 1;
        QTest::newRow("show-list-only")
            << QByteArray(R"({"showList":)" + list(kFolderItem, 2) + "}") << 2 << -1;
        // The two lists differ on purpose: an empty array must give a list of size 0, while null
        // must give no list at all, shown as -1.
        QTest::newRow("hidden-null")
            << QByteArray(R"({"showList":[],"hiddenList":null})") << 0 << -1;
        QTest::newRow("neither") << QByteArray("{}") << -1 << -1;
    }
    void listsExistOnlyWhenSent() {
        QFETCH(QByteArray, json);
        QFETCH(int, shown);
        QFETCH(int, hidden);
        const Result<ModelYuleFolder> folders = ModelYuleFolder::fromJson(parseObject(json));
        QVERIFY2(folders.ok(), qPrintable(folders.error()));
        QCOMPARE(folders->showList ? int(folders->showList->size()) : -1, shown);
        QCOMPARE(folders->hiddenList ? int(folders->hiddenList->size()) : -1, hidden);
        const QJsonObject written = parseObject(folders->toJson().toJson());
        // An empty list must still be written as a key, so 0 counts as present and only -1 as left
        // out.
        QCOMPARE(written.contains("showList"), shown >= 0);
        QCOMPARE(written.contains("hiddenList"), hidden >= 0);
    }

    // The ids 3, 1, 2 are neither ascending nor descending, so sorting or reversing on the way in
    // would show.
    void listsKeepTheServersOrder() {
        const QByteArray json = R"({"showList":[)" + withKey(kFolderItem, "id", 3) + "," +
                                withKey(kFolderItem, "id", 1) + "," +
                                withKey(kFolderItem, "id", 2) + "]}";
        const Result<ModelYuleFolder> folders = ModelYuleFolder::fromJson(parseObject(json));
        QVERIFY2(folders.ok(), qPrintable(folders.error()));
        QList<qint64> ids;
        // Dereferencing the optional list relies on showList being present in the JSON above.
        for (const FolderItem &folder : *folders->showList)
            ids.append(folder.id.value());
        QCOMPARE(ids, (QList<qint64>{3, 1, 2}));
    }

    void lineWithoutCategoryOrContent_data() {
        QTest::addColumn<QByteArray>("json");
        // Null and absent must lead to the same result, a line with no category.
        QTest::newRow("category-null") << withKey(kRandomContent, "category", QJsonValue::Null);
        QTest::newRow("category-absent") << kRandomContent;
    }
    void lineWithoutCategoryOrContent() {
        QFETCH(QByteArray, json);
        QJsonObject object = parseObject(json);
        // Taken out for both rows. The missing text must read as an empty string and still be
        // written as a key, whereas the missing category is left out of the output.
        object.remove("content");
        const Result<ContentItem> line = ContentItem::fromJson(object);
        QVERIFY2(line.ok(), qPrintable(line.error()));
        QVERIFY(!line->category);
        QVERIFY(line->content.isEmpty());
        QCOMPARE(line->id, 5531);
        QCOMPARE(orderedKeys(line->toJson().toJson()),
                 (QList<QString>{"id", "category_id", "search", "weigh", "status", "create_time",
                                 "update_time", "content", "user_id"}));
    }

    void lineWithItsCategory() {
        const Result<ContentItem> line = ContentItem::fromJson(parseObject(contentItemReply()));
        QVERIFY2(line.ok(), qPrintable(line.error()));
        QCOMPARE(line->content, QStringLiteral("欢迎新进直播间的朋友，点点关注不迷路！"));
        QVERIFY(line->category);
        QCOMPARE(line->category->desc, QStringLiteral("进直播间时的欢迎语"));
        QCOMPARE(line->category->userId, 10234);
        const QByteArray written = line->toJson().toJson();
        // The reply also has category last, but parsing loses that order, so this checks the order
        // toJson itself produces.
        QCOMPARE(orderedKeys(written).last(), QStringLiteral("category"));
        QCOMPARE(
            orderedKeys(line->category->toJson().toJson()),
            (QList<QString>{"status_text", "id", "title", "desc", "weigh", "status", "create_time",
                            "update_time", "icon", "detail_icon", "is_system", "user_id"}));
    }

    void badNestedRecordFailsTheWholeReading_data() {
        QTest::addColumn<RecordReader>("reader");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("where");
        // Two good folders come first in the other list, so the error must point to the right list
        // as well as the index. The id "12" is text where an integer is required.
        QTest::newRow("hidden-folder-id-as-text")
            << readerOf<ModelYuleFolder>()
            << QByteArray(R"({"showList":)" + list(kFolderItem, 2) + R"(,"hiddenList":[)" +
                          withKey(kFolderItem, "id", "12") + "]}")
            << "ModelYuleFolder.hiddenList[0]: FolderItem.id";
        // The first item is good and the second has a weigh of 0.5, hence index 1. Each level puts
        // its own record and key in front of the message from below.
        QTest::newRow("category-weigh-fraction")
            << readerOf<ModelYuleFolderContent>()
            << QByteArray(R"({"list":[)" + contentItemReply() + "," +
                          withKey(contentItemReply(), "category",
                                  parseObject(withKey(kCategory, "weigh", 0.5))) +
                          "]}")
            << "ModelYuleFolderContent.list[1]: ContentItem.category: Category.weigh";
        // The path stops at the index, because a plain string has no record keys to name.
        QTest::newRow("user-line-not-an-object")
            << readerOf<ModelInteractionGetRandList>()
            << QByteArray(R"({"sysList":[],"userList":["欢迎"]})")
            << "ModelInteractionGetRandList.userList[0]";
        QTest::newRow("system-pop-as-text") << readerOf<ModelInteractionGetRandList>()
                                            << withKey(randListReply(), "system_pop", "2")
                                            << "ModelInteractionGetRandList.system_pop";
    }
    void badNestedRecordFailsTheWholeReading() {
        QFETCH(RecordReader, reader);
        QFETCH(QByteArray, json);
        QFETCH(QString, where);
        const Result<QByteArray> read = reader(parseObject(json));
        QVERIFY(!read.ok());
        // Just the start of the message is fixed, so the wording after the path can change freely.
        QVERIFY2(read.error().startsWith(where), qPrintable(read.error()));
    }

    void pageAndSearchMaps_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QList<QString>>("keys");
        QTest::newRow("page-with-list")
            << readerOf<ModelYuleFolderContent>()(parseObject(folderContentReply())).value()
            << QList<QString>{"list", "is_system", "system_pop", "user_pop"};
        // A missing list is left out when written, but the two missing pop counts are written all
        // the same.
        QTest::newRow("page-without-list")
            << readerOf<ModelYuleFolderContent>()(parseObject(R"({"is_system":0})")).value()
            << QList<QString>{"is_system", "system_pop", "user_pop"};
        // The reply sends both pop counts and a wrong type in system_pop fails the reading, yet
        // neither is written back. The round trip test still holds because it compares two written
        // forms.
        QTest::newRow("search-drops-pop-counts")
            << readerOf<ModelInteractionGetRandList>()(parseObject(randListReply())).value()
            << QList<QString>{"sysList", "userList"};
        QTest::newRow("folder-item")
            << readerOf<FolderItem>()(parseObject(kFolderItem)).value()
            << QList<QString>{"id", "title", "weigh", "icon", "detail_icon", "is_system"};
    }
    void pageAndSearchMaps() {
        QFETCH(QByteArray, written);
        QFETCH(QList<QString>, keys);
        QCOMPARE(orderedKeys(written), keys);
    }
};

// Runs the tests with a core application and no GUI. The .moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestInteractionRecords)
#include "tst_interaction_records.moc"
