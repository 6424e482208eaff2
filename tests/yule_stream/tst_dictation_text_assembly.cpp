/*
 * Checks how recognition results that arrive in pieces become one text. Each table row lists JSON
 * objects in arrival order; they are parsed by XunFei::Result::fromJson, handed to
 * DictationTextAssembly::take one by one, and only the final text is compared. The rows cover
 * ordering by "sn", replacement of a range of earlier frames, and objects with keys absent. A
 * separate test skips the JSON and checks the limit on kept frames and the reset.
 */
#include "features/entertainment_board/dictation_text_assembly.h"
#include "services/model_xun_fei_iat.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// One result object written compactly: words, then the optional keys.
QString frame(const QStringList &words, const QString &extra = {}) {
    QStringList cells;
    // Each word becomes its own "ws" entry with a single candidate, so a frame of two words also
    // tests that entries are joined.
    for (const QString &word : words)
        cells << QStringLiteral(R"({"bg":0,"cw":[{"sc":0,"w":"%1"}]})").arg(word);
    QString json = QStringLiteral(R"({"ws":[%1])").arg(cells.join(QLatin1Char(',')));
    // The extra text is spliced in as raw JSON members, so it must be valid "key":value pairs
    // without a leading comma.
    if (!extra.isEmpty())
        json += QLatin1Char(',') + extra;
    return json + QLatin1Char('}');
}

} // namespace

class TestDictationTextAssembly : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void assemblesTheText_data() {
        QTest::addColumn<QStringList>("frames"); // result objects, in arrival order
        QTest::addColumn<QString>("expected");
        QTest::newRow("appends-in-serial-order")
            << QStringList{frame({"直播", "间"}, R"("sn":1,"pgs":"apd")"),
                           frame({"你好"}, R"("sn":2,"pgs":"apd")")}
            << "直播间你好";
        // "AB" takes the place of frame 1 instead of following it, so the result is "ABC" and not
        // "AABC".
        QTest::newRow("replaces-a-range")
            << QStringList{frame({"A"}, R"("sn":1,"pgs":"apd")"),
                           frame({"AB"}, R"("sn":2,"pgs":"rpl","rg":[1,1])"),
                           frame({"C"}, R"("sn":3,"pgs":"apd")")}
            << "ABC";
        // Frames 2 and 3 carry no "pgs" and are still added, then frame 4 removes all three.
        QTest::newRow("replace-spans-several-frames")
            << QStringList{frame({"今"}, R"("sn":1,"pgs":"apd")"), frame({"天"}, R"("sn":2)"),
                           frame({"气"}, R"("sn":3)"),
                           frame({"今天天气"}, R"("sn":4,"pgs":"rpl","rg":[1,3])")}
            << "今天天气";
        QTest::newRow("reversed-range-is-the-same-range")
            << QStringList{frame({"x"}, R"("sn":1)"), frame({"y"}, R"("sn":2)"),
                           frame({"好"}, R"("sn":3,"pgs":"rpl","rg":[2,1])")}
            << "好";
        // The bounds lie far outside a 32-bit int, and the range also covers frame 3 itself, whose
        // own words must survive the replacement.
        QTest::newRow("huge-range-replaces-everything-before")
            << QStringList{frame({"x"}, R"("sn":1)"), frame({"y"}, R"("sn":2)"),
                           frame({"全"},
                                 R"("sn":3,"pgs":"rpl","rg":[-9007199254740991,9007199254740991])")}
            << "全";
        // A range needs two numbers. With one, nothing is removed, but the frame's own words are
        // still added.
        QTest::newRow("range-of-one-number-is-ignored")
            << QStringList{frame({"x"}, R"("sn":1)"),
                           frame({"y"}, R"("sn":2,"pgs":"rpl","rg":[1])")}
            << "xy";
        // The removal takes effect even though the frame brings no words: "y" goes and nothing
        // replaces it.
        QTest::newRow("replace-without-words-removes")
            << QStringList{frame({"x"}, R"("sn":1)"), frame({"y"}, R"("sn":2)"),
                           QStringLiteral(R"({"sn":3,"pgs":"rpl","rg":[2,2]})")}
            << "x";
        QTest::newRow("frames-arriving-out-of-order")
            << QStringList{frame({"后"}, R"("sn":2)"), frame({"前"}, R"("sn":1)")} << "前后";
        // A frame without "sn" goes after the last one held, here after 5, and the next one after
        // that.
        QTest::newRow("missing-sn-follows-the-last")
            << QStringList{frame({"一"}, R"("sn":5)"), frame({"二"}), frame({"三"})} << "一二三";
        QTest::newRow("missing-sn-at-the-start") << QStringList{frame({"只"})} << "只";
        QTest::newRow("empty-cw-adds-nothing")
            << QStringList{frame({"有"}, R"("sn":1)"),
                           QStringLiteral(
                               R"({"sn":2,"ws":[{"bg":0,"cw":[]},{"cw":[{"w":"字"}]}]})")}
            << "有字";
        // A candidate without "w" adds nothing and must not make the parse fail.
        QTest::newRow("word-without-w")
            << QStringList{QStringLiteral(
                   R"({"sn":1,"ws":[{"cw":[{"sc":1}]},{"cw":[{"w":"好"}]}]})")}
            << "好";
        // A final frame without words and without a replace mark keeps what was heard.
        QTest::newRow("frame-without-ws-keeps-the-text")
            << QStringList{frame({"你好"}, R"("sn":1)"), QStringLiteral(R"({"sn":1,"ls":true})")}
            << "你好";
        // The candidates in one "cw" are alternatives for the same word, so joining them would
        // give both.
        QTest::newRow("first-candidate-only")
            << QStringList{QStringLiteral(R"({"sn":1,"ws":[{"cw":[{"w":"对"},{"w":"错"}]}]})")}
            << "对";
        QTest::newRow("text-with-query-characters-stays-as-is")
            << QStringList{frame({"a+b&c=d#%"}, R"("sn":1)")} << "a+b&c=d#%";
    }
    void assemblesTheText() {
        QFETCH(QStringList, frames);
        QFETCH(QString, expected);
        DictationTextAssembly assembly;
        for (const QString &json : frames) {
            const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
            // Malformed JSON parses to an empty object, so a typo in a table row fails here with
            // its text instead of passing as an empty frame.
            QVERIFY2(!object.isEmpty(), qPrintable(json));
            const Result<XunFei::Result> result = XunFei::Result::fromJson(object);
            // The value may be read only after ok() has been checked.
            QVERIFY2(result.ok(), qPrintable(result.error()));
            assembly.take(result.value());
        }
        QCOMPARE(assembly.text(), expected);
    }

    void keepsABoundedNumberOfFrames() {
        DictationTextAssembly assembly;
        // Goes ten frames past the limit, so the oldest or newest surplus has to be dropped for
        // the size check to hold.
        for (int sn = 1; sn <= DictationTextAssembly::kMaxFrames + 10; ++sn) {
            XunFei::Result result;
            // Every frame gets its own serial number so that each one counts separately towards
            // the limit.
            result.sn = sn;
            // One word of a single UTF-16 unit per frame makes the length of the text equal to the
            // number of frames kept.
            result.ws = QList<XunFei::Ws>{{QList<XunFei::Cw>{{QStringLiteral("字"), 0}}, 0}};
            assembly.take(result);
        }
        QCOMPARE(assembly.text().size(), DictationTextAssembly::kMaxFrames);
        assembly.reset();
        QVERIFY(assembly.isEmpty());
        QCOMPARE(assembly.text(), QString());
    }
};

// The assembly works on strings alone, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestDictationTextAssembly)
#include "tst_dictation_text_assembly.moc"
