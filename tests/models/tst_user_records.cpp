/*
 * Checks the user, setting, banner and version records against canned replies, mainly where
 * reading and writing differ. A wrong type inside a nested record fails the whole reply with a
 * path to the spot, but asrConfig is lenient: its odd values become text, and a wrong shape is
 * ignored. Writing is narrower than reading, since the bot id and the Windows and Mac rows are
 * read but do not appear in the output. cases() supplies recordCases() and also one key-order row,
 * which picks its reply by position.
 */
#include "models/model_banner_list.h"
#include "models/model_setting.h"
#include "models/model_user_info.h"
#include "models/model_version.h"
#include "record_test_kit.h"
#include "replies.h"

namespace {
using namespace replies;

// The order matters: mapsKeepTheirKeyOrder_data takes the ModelVersion reply with cases().at(8),
// so a case added before the last one would move that index. It is a free function, so both users
// share one list.
QList<RecordCase> cases() {
    // Outer replies are joined from the inner ones as text, so a change to kBanner or kRow also
    // reaches the records that contain them.
    return {
        {"User", readerOf<User>(), kUser},
        {"ModelUserInfo", readerOf<ModelUserInfo>(), userInfoReply()},
        {"Config", readerOf<Config>(), kConfig},
        {"ModelSetting", readerOf<ModelSetting>(), R"({"config":)" + kConfig + "}"},
        {"BannerList", readerOf<BannerList>(), kBanner},
        {"ModelBannerList",
         readerOf<ModelBannerList>(),
         R"({"bannerList":[)" + kBanner + "," + kBanner + R"(],"asrConfig":)" + kAsrConfig + "}",
         {"asrConfig"}},
        {"AsrConfig",
         readerOf<AsrConfig>(),
         kAsrConfig,
         {"apiKey", "apiSecret", "url", "host", "appid"}},
        {"AndroidRow", readerOf<AndroidRow>(), kRow},
        {"ModelVersion", readerOf<ModelVersion>(),
         R"({"androidRow":)" + kRow + R"(,"iosRow":)" + kRow + R"(,"windowsRow":)" + kRow +
             R"(,"macRow":)" + kRow + "}"},
    };
}

// Replaces one value in a parsed copy and returns JSON text, which the rows below join into larger
// replies.
QByteArray withKey(const QByteArray &json, const QString &key, const QJsonValue &value) {
    QJsonObject object = parseObject(json);
    object.insert(key, value);
    return compact(object);
}
} // namespace

class TestUserRecords : public QObject {
    Q_OBJECT
    static QList<RecordCase> recordCases() { return cases(); }

private Q_SLOTS:
    RECORD_CASE_TESTS

    void userKeepsItsValues() {
        const Result<User> user = User::fromJson(parseObject(kUser));
        QVERIFY2(user.ok(), qPrintable(user.error()));
        QCOMPARE(user->id, 10234);
        QCOMPARE(user->nickname, QStringLiteral("小敏直播间"));
        QCOMPARE(user->phone, QStringLiteral("13800138000"));
        // The fraction must survive in monthTotal, while monthInit below it is whole.
        QCOMPARE(user->monthTotal, 52.5);
        QCOMPARE(user->monthInit, 30);
        QCOMPARE(user->gender, 2);
    }

    void userWithoutMonthInitReadsZero_data() {
        QTest::addColumn<QJsonValue>("monthInit");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void userWithoutMonthInitReadsZero() {
        QFETCH(QJsonValue, monthInit);
        QJsonObject json = parseObject(kUser);
        // The key is taken out first, so the absent row needs nothing more; the null row puts it
        // back as null.
        json.remove("month_init");
        if (!monthInit.isUndefined())
            json.insert("month_init", monthInit);
        const Result<User> user = User::fromJson(json);
        QVERIFY2(user.ok(), qPrintable(user.error()));
        QCOMPARE(user->monthInit, 0);
        // The default is written too, so a user read without month_init comes out with 0 and not
        // with null.
        QCOMPARE(parseObject(user->toJson().toJson()).value("month_init"), QJsonValue(0));
    }

    void cachedUserTextHoldsNoPassword() {
        const Result<ModelUserInfo> info = ModelUserInfo::fromJson(parseObject(userInfoReply()));
        QVERIFY2(info.ok(), qPrintable(info.error()));
        // What the user cache stores: the fetched user only, without token and device fields.
        const ModelUserInfo cached{info->user, {}, {}, {}};
        const QByteArray text = cached.toJson().toJson();
        // The first check looks for the key name, the second for a value, which would be found
        // under another key as well.
        QVERIFY(!text.contains("password"));
        QVERIFY(!text.contains("e10adc3949ba59abbe56e057f20f883e"));
        // The three empty fields keep their keys and are written as null because there is a user.
        // Without one the map is empty, as the next test shows.
        QCOMPARE(orderedKeys(text), (QList<QString>{"user", "token", "deviceName", "deviceId"}));
        const QJsonObject written = parseObject(text);
        QCOMPARE(written.value("token"), QJsonValue(QJsonValue::Null));
        QCOMPARE(written.value("deviceName"), QJsonValue(QJsonValue::Null));
        QCOMPARE(written.value("deviceId"), QJsonValue(QJsonValue::Null));
        // The cache reads back as the same user.
        const Result<ModelUserInfo> again = ModelUserInfo::fromJson(written);
        QVERIFY2(again.ok(), qPrintable(again.error()));
        // Compares the written texts, which covers the written fields in one go. Anything toJson
        // leaves out is not compared here.
        QCOMPARE(again->user->toJson().toJson(), info->user->toJson().toJson());
    }

    void userInfoWithoutUserWritesAnEmptyMap() {
        const Result<ModelUserInfo> info =
            ModelUserInfo::fromJson(parseObject(R"({"token":"abc","deviceName":"PC"})"));
        QVERIFY2(info.ok(), qPrintable(info.error()));
        // A reply without a user is still read, so code that uses the record has to test user
        // before opening it.
        QVERIFY(!info->user);
        QCOMPARE(info->token, QStringLiteral("abc"));
        // token holds abc at this point, but without a user nothing is written, not even keys with
        // null.
        QCOMPARE(info->toJson().toJson(), QByteArray("{}"));
    }

    void badNestedRecordFailsTheWholeReading_data() {
        QTest::addColumn<RecordReader>("reader");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("where");
        // withKey is used twice: the inner call spoils the id in the user, the outer one puts that
        // user into the reply. The path then names both records.
        QTest::newRow("user-id-as-text")
            << readerOf<ModelUserInfo>()
            << withKey(userInfoReply(), "user", parseObject(withKey(kUser, "id", "10234")))
            << "ModelUserInfo.user: User.id";
        // gender is a whole number, so 1.5 is refused and not cut to 1.
        QTest::newRow("user-gender-fraction")
            << readerOf<ModelUserInfo>()
            << withKey(userInfoReply(), "user", parseObject(withKey(kUser, "gender", 1.5)))
            << "ModelUserInfo.user: User.gender";
        // This setting is held as text, and the number 12 is refused rather than converted.
        // asrConfig behaves the other way and turns numbers into text.
        QTest::newRow("config-cut-as-number")
            << readerOf<ModelSetting>()
            << R"({"config":)" + withKey(kConfig, "numberOfCharactersToCut", 12) + "}"
            << "ModelSetting.config: Config.numberOfCharactersToCut";
        // The first banner is good, so index 1 points at the second. One weigh sent as text is
        // enough to fail the whole list.
        QTest::newRow("second-banner-bad")
            << readerOf<ModelBannerList>()
            << R"({"bannerList":[)" + kBanner + "," + withKey(kBanner, "weigh", "10") + "]}"
            << "ModelBannerList.bannerList[1]: BannerList.weigh";
        // 3 is not an object, so the path ends at the index and names no BannerList field.
        QTest::newRow("banner-not-an-object")
            << readerOf<ModelBannerList>() << QByteArray(R"({"bannerList":[)" + kBanner + ",3]}")
            << "ModelBannerList.bannerList[1]";
        // The Mac row is checked on reading although ModelVersion does not write it back. It is
        // read as an AndroidRow, which is why that name follows the colon.
        QTest::newRow("mac-row-bad")
            << readerOf<ModelVersion>()
            << R"({"windowsRow":)" + kRow + R"(,"macRow":)" + withKey(kRow, "md5", 5) + "}"
            << "ModelVersion.macRow: AndroidRow.md5";
    }
    void badNestedRecordFailsTheWholeReading() {
        QFETCH(RecordReader, reader);
        QFETCH(QByteArray, json);
        QFETCH(QString, where);
        const Result<QByteArray> read = reader(parseObject(json));
        QVERIFY(!read.ok());
        QVERIFY2(read.error().startsWith(where), qPrintable(read.error()));
    }

    void configKeepsTextAndLeavesBotIdOutOfItsMap() {
        const Result<Config> config = Config::fromJson(parseObject(kConfig));
        QVERIFY2(config.ok(), qPrintable(config.error()));
        QCOMPARE(config->numberOfCharactersToCut, QStringLiteral("12"));
        QCOMPARE(config->voiceFindUrl, QStringLiteral("https://asr.example.test/find"));
        // Read from the reply and kept in the field, yet missing from the written keys checked
        // below.
        QCOMPARE(config->aiVoiceSearchBotid, QStringLiteral("7392018844"));
        const QList<QString> keys = orderedKeys(config->toJson().toJson());
        // Fixed points stand in for the full list: the number of keys, both ends and index 11, the
        // twelfth key. A new key in the map needs the count changed here, and index 11 too if it
        // goes in before that one.
        QCOMPARE(keys.size(), 23);
        QCOMPARE(keys.first(), QStringLiteral("privacy"));
        QCOMPARE(keys.at(11), QStringLiteral("numberOfCharactersToCut"));
        QCOMPARE(keys.last(), QStringLiteral("ios_local_audio"));
        QVERIFY(!keys.contains("ai_voice_search_botid"));
        QVERIFY(!keys.contains("board_constant_speed"));
    }

    void homeIndexAsrConfig_data() {
        QTest::addColumn<QByteArray>("json");
        // When present is false, the test returns before it looks at the two text columns.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QString>("appid");
        QTest::newRow("texts") << QByteArray(R"({"asrConfig":)" + kAsrConfig + "}") << true
                               << "U2FsdGVkX1+k3Jd9"
                               << "U2FsdGVkX1+appid";
        // 12345678901 does not fit in 32 bits and must come out in plain digits, without an
        // exponent. 5.0 is a whole number and becomes 5. host shows that a fraction does not fail
        // the reading; its text is not compared.
        QTest::newRow("numbers-become-decimal-text")
            << QByteArray(R"({"asrConfig":{"apiKey":12345678901,"appid":5.0,"host":0.25}})") << true
            << "12345678901"
            << "5";
        // A boolean becomes its JSON word and a list its JSON text without spaces.
        QTest::newRow("other-types-become-text")
            << QByteArray(R"({"asrConfig":{"apiKey":true,"appid":[1,"a"]}})") << true << "true"
            << R"([1,"a"])";
        // An object that holds just a null still counts as present. The null gives an empty text,
        // not the word null.
        QTest::newRow("nulls-stay-empty")
            << QByteArray(R"({"asrConfig":{"apiKey":null}})") << true << QString() << QString();
        // Only an object makes an asrConfig. A list or a text is passed over and the reply is
        // still read, unlike a bad bannerList entry, which fails it.
        QTest::newRow("list-is-ignored")
            << QByteArray(R"({"asrConfig":["a","b"]})") << false << QString() << QString();
        QTest::newRow("text-is-ignored")
            << QByteArray(R"({"asrConfig":"U2FsdGVkX1"})") << false << QString() << QString();
        QTest::newRow("absent") << QByteArray(R"({"bannerList":[]})") << false << QString()
                                << QString();
    }
    void homeIndexAsrConfig() {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QFETCH(QString, apiKey);
        QFETCH(QString, appid);
        const Result<ModelBannerList> index = ModelBannerList::fromJson(parseObject(json));
        QVERIFY2(index.ok(), qPrintable(index.error()));
        QCOMPARE(index->asrConfig.has_value(), present);
        // Without a config the optional is empty, and opening it below would be undefined
        // behaviour.
        if (!present)
            return;
        QCOMPARE(index->asrConfig->apiKey, apiKey);
        QCOMPARE(index->asrConfig->appid, appid);
        // The five keys are written whatever was sent: the row with a single null apiKey gives
        // them too.
        QCOMPARE(orderedKeys(index->asrConfig->toJson().toJson()),
                 (QList<QString>{"apiKey", "apiSecret", "url", "host", "appid"}));
    }

    void homeIndexBannerListExistsOnlyWhenSent_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count"); // -1: no list
        QTest::newRow("absent") << QByteArray("{}") << -1;
        // A null list is treated like a missing one, so both rows expect -1.
        QTest::newRow("null") << QByteArray(R"({"bannerList":null})") << -1;
        QTest::newRow("empty") << QByteArray(R"({"bannerList":[]})") << 0;
        QTest::newRow("two") << QByteArray(R"({"bannerList":[)" + kBanner + "," + kBanner + "]}")
                             << 2;
    }
    void homeIndexBannerListExistsOnlyWhenSent() {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        const Result<ModelBannerList> index = ModelBannerList::fromJson(parseObject(json));
        QVERIFY2(index.ok(), qPrintable(index.error()));
        QCOMPARE(index->bannerList ? int(index->bannerList->size()) : -1, count);
        // The key is written back exactly when a list was read: for counts 0 and 2, but not for
        // -1.
        QCOMPARE(parseObject(index->toJson().toJson()).contains("bannerList"), count >= 0);
    }

    void versionWithOnlyTheWindowsRow() {
        const Result<ModelVersion> version =
            ModelVersion::fromJson(parseObject(R"({"windowsRow":)" + kRow + "}"));
        QVERIFY2(version.ok(), qPrintable(version.error()));
        QVERIFY(!version->androidRow);
        QVERIFY(!version->iosRow);
        QVERIFY(version->windowsRow);
        QCOMPARE(version->windowsRow->versionNumber, 231);
        QCOMPARE(version->windowsRow->md5, QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"));
        // The Windows row has been read, but toJson has a place only for the Android and iOS rows.
        // Neither came with the reply, so the map is empty and holds no null entries.
        QCOMPARE(version->toJson().toJson(), QByteArray("{}"));
    }

    void mapsKeepTheirKeyOrder_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QList<QString>>("keys");
        // Reading and writing happen while the table is built, so a row carries finished bytes and
        // the test slot needs no reader.
        QTest::newRow("User") << User::fromJson(parseObject(kUser)).value().toJson().toJson()
                              << QList<QString>{"id",          "nickname",      "phone",
                                                "avatar",      "create_time",   "update_time",
                                                "login_time",  "status",        "total",
                                                "income",      "expand",        "openid",
                                                "month_total", "month_init",    "fresh_time",
                                                "channel",     "storage_total", "storage_init",
                                                "regcode",     "gender"};
        QTest::newRow("BannerList")
            << BannerList::fromJson(parseObject(kBanner)).value().toJson().toJson()
            << QList<QString>{"jump_type_text", "status_text", "id",       "title",
                              "imgurl",         "jump_type",   "jump_url", "create_time",
                              "update_time",    "weigh",       "status",   "delete_time"};
        QTest::newRow("AndroidRow")
            << AndroidRow::fromJson(parseObject(kRow)).value().toJson().toJson()
            << QList<QString>{"id",          "version_title", "version_number", "down_url",
                              "content",     "type",          "is_force",       "md5",
                              "create_time", "update_time",   "delete_time",    "status"};
        // Index 8 in cases() is ModelVersion. Its reply holds four rows, of which two are written.
        QTest::newRow("ModelVersion")
            << ModelVersion::fromJson(parseObject(cases().at(8).reply)).value().toJson().toJson()
            << QList<QString>{"androidRow", "iosRow"};
    }
    void mapsKeepTheirKeyOrder() {
        QFETCH(QByteArray, written);
        QFETCH(QList<QString>, keys);
        QCOMPARE(orderedKeys(written), keys);
    }

    void integralDoublesAreIntegers() {
        // JSON has a single number type, so 10234.0 must pass as a whole number where 1.5 would be
        // refused.
        const Result<User> user =
            User::fromJson(parseObject(R"({"id":10234.0,"gender":1.0,"month_total":30.0})"));
        QVERIFY2(user.ok(), qPrintable(user.error()));
        QCOMPARE(user->id, 10234);
        const QByteArray written = user->toJson().toJson();
        // The closing comma is part of the search, so 10234.0 or a longer number would not match.
        // The opening quote keeps a key such as openid from matching.
        QVERIFY2(written.contains(R"("id":10234,)"), written.constData());
        // month_total can hold a fraction, like the 52.5 in userKeepsItsValues, yet a whole value
        // is written without .0.
        QVERIFY2(written.contains(R"("month_total":30,)"), written.constData());
    }
};

// The tests need no GUI, so a QCoreApplication runs them. The moc output follows because the
// Q_OBJECT class has no header of its own.
QTEST_GUILESS_MAIN(TestUserRecords)
#include "tst_user_records.moc"
