/*
 * Runs a table of remote commands through RemoteCommandCheck::check and compares what comes back.
 * Each row gives a tag, its value, the expected verdict and the value expected to be handed on;
 * the test body runs once per row and the rows share no state. For a Pass the tag and the possibly
 * corrected value are compared, for other verdicts the body asks for a reason text. To cover a new
 * tag or limit, add a row; the body stays as it is.
 */
#include "services/remote_command_check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
RemoteItem item(const QString &tag, const QJsonValue &value) {
    RemoteItem i;
    i.tag = tag;
    i.value = value;
    return i;
}
// QJsonObject writes its keys in sorted order, so the order in which a row lists them does not
// reach the text.
QString settingText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

class TestRemoteCommandCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksEachTag_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QJsonValue>("passed");
        // Verdicts go through the table as int, which QTest can already store and print, so the
        // enum needs no metatype registration.
        const int pass = int(RemoteCommandCheck::Verdict::Pass);
        const int unknown = int(RemoteCommandCheck::Verdict::Unknown);
        const int reject = int(RemoteCommandCheck::Verdict::Reject);
        QTest::newRow("play-any-value") << "play" << QJsonValue("") << pass << QJsonValue("");
        // The null value in this and the other non-Pass rows is a filler: the body compares it for
        // Pass alone.
        QTest::newRow("unknown-tag") << "format_disk" << QJsonValue("") << unknown << QJsonValue();
        QTest::newRow("heartbeat-of-peer")
            << "alive" << QJsonValue("138") << unknown << QJsonValue();
        // The greetings tell nothing a board acts on: they are reported like any other tag.
        QTest::newRow("greeting-of-a-controller")
            << "init_control" << QJsonValue("138") << unknown << QJsonValue();
        QTest::newRow("greeting-of-a-board")
            << "init_controled" << QJsonValue("138") << unknown << QJsonValue();
        QTest::newRow("index-integer")
            << "current_match_index" << QJsonValue(42) << pass << QJsonValue(42);
        // Out of range is corrected, not refused: -5 passes as 0. A wrong type is refused, as the
        // next two rows show with 4.5 and the text "42".
        QTest::newRow("index-negative-clamped")
            << "current_match_index" << QJsonValue(-5) << pass << QJsonValue(0);
        QTest::newRow("index-fraction")
            << "current_match_index" << QJsonValue(4.5) << reject << QJsonValue();
        QTest::newRow("index-text")
            << "current_match_index" << QJsonValue("42") << reject << QJsonValue();
        QTest::newRow("aitext-text")
            << "aitext" << QJsonValue("你好") << pass << QJsonValue("你好");
        QTest::newRow("aitext-object")
            << "aitext" << QJsonValue(QJsonObject{}) << reject << QJsonValue();
        QTest::newRow("push-id") << "push" << QJsonValue(12) << pass << QJsonValue(12);
        QTest::newRow("push-id-and-folder")
            << "push" << QJsonValue(QJsonObject{{"id", 12}, {"folderIndex", 3}}) << pass
            << QJsonValue(QJsonObject{{"id", 12}, {"folderIndex", 3}});
        QTest::newRow("push-content") << "push" << QJsonValue(QJsonObject{{"content", "稿"}})
                                      << pass << QJsonValue(QJsonObject{{"content", "稿"}});
        QTest::newRow("push-id-text")
            << "push" << QJsonValue(QJsonObject{{"id", "12"}}) << reject << QJsonValue();
        QTest::newRow("push-folder-text")
            << "push" << QJsonValue(QJsonObject{{"id", 1}, {"folderIndex", "x"}}) << reject
            << QJsonValue();
        QTest::newRow("push-list") << "push" << QJsonValue(QJsonArray{1}) << reject << QJsonValue();
        // The value is JSON inside a string, and so is the result, so key order counts here:
        // speedValue comes out before fontSizeValue although the input text is sorted. Traced: 999
        // becomes 120, speed 0 becomes 1, rotate 7 becomes 3, opacity -3 becomes 1, 99.7 becomes
        // 99, 1.5 stays, and the unlisted key "evil" is dropped without failing the rest.
        QTest::newRow("setting-clamped-and-filtered")
            << "setting"
            << QJsonValue(settingText({{"fontSizeValue", 999},
                                       {"speedValue", 0},
                                       {"rotate", 7},
                                       {"opacityValue", -3},
                                       {"sublinePositionValue", 99.7},
                                       {"lineHeightValue", 1.5},
                                       {"isMirror", true},
                                       {"evil", "x"}}))
            << pass
            << QJsonValue(
                   R"({"speedValue":1,"fontSizeValue":120,"lineHeightValue":1.5,"isMirror":true,)"
                   R"("opacityValue":1,"rotate":3,"sublinePositionValue":99})");
        QTest::newRow("setting-wrong-type")
            << "setting" << QJsonValue(settingText({{"fontSizeValue", "big"}})) << reject
            << QJsonValue();
        // A fraction is not treated alike for every key: 2.5 is refused here, while
        // sublinePositionValue 99.7 passes as 99 above.
        QTest::newRow("setting-colour-fraction")
            << "setting" << QJsonValue(settingText({{"fontColorValueChoice", 2.5}})) << reject
            << QJsonValue();
        QTest::newRow("setting-unknown-direction")
            << "setting" << QJsonValue(settingText({{"boardScreenDirection", "sideways"}}))
            << reject << QJsonValue();
        QTest::newRow("setting-not-json")
            << "setting" << QJsonValue("{not json") << reject << QJsonValue();
        // A setting has to arrive as JSON text; a real object is refused.
        QTest::newRow("setting-object-not-text")
            << "setting" << QJsonValue(QJsonObject{{"rotate", 1}}) << reject << QJsonValue();
        // This text parses as JSON, but its top level is a list and not an object.
        QTest::newRow("setting-json-list")
            << "setting" << QJsonValue("[1,2]") << reject << QJsonValue();
    }
    void checksEachTag() {
        QFETCH(QString, tag);
        QFETCH(QJsonValue, value);
        QFETCH(int, verdict);
        QFETCH(QJsonValue, passed);
        const auto outcome = RemoteCommandCheck::check(item(tag, value));
        QCOMPARE(int(outcome.verdict), verdict);
        if (outcome.verdict == RemoteCommandCheck::Verdict::Pass) {
            QCOMPARE(outcome.item.tag, tag);
            QCOMPARE(outcome.item.value, passed);
        } else {
            // The wording of the reason is left open, so rewording it does not break this test.
            QVERIFY(!outcome.reason.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestRemoteCommandCheck)
#include "tst_remote_command_check.moc"
