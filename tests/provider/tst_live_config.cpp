/*
 * Checks the two ways ModelLiveConfig reads a JSON record and how it writes one. fromJson() is
 * strict and answers a bad field with an error that names it, while fromStored() always gives a
 * config and adds a note to a list for what it had to repair. Most reading tests take the smallest
 * valid record from requiredOnly(), change one key through with() and look at that field. Keys
 * absent from a record take reading defaults, which for two fields differ from those of a newly
 * made ModelLiveConfig.
 */
#include "models/model_live_config.h"
#include "test_support.h"

#include <QJsonDocument>

namespace {
// A literal that does not parse gives an empty object here, so a typing mistake in a test shows up
// as missing keys and not as a parse error.
QJsonObject object(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

// A record with the eight required keys, as every save keeps them.
QJsonObject requiredOnly() {
    return object(R"({"fontColorValueChoice":1,"backgroundColorValueChoice":2,
        "screenOrientation":"horizontal_left","alignType":"center","speedValue":7,
        "fontSizeValue":30,"lineHeightValue":1.6,"isMirror":true})");
}

// An undefined value stands for "no such key", which lets a data row ask for an absent field. A
// JSON null is different: it is inserted as null. The object is taken by value, so the caller's
// record stays as it was.
QJsonObject with(QJsonObject json, const QString &key, const QJsonValue &value) {
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);
    return json;
}
} // namespace

class TestLiveConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toJsonWritesTheSixteenKeysInOrder() {
        ModelLiveConfig config;
        config.speedValue = 12.5;
        config.fontFamilyValueChoice = QStringLiteral("yuanti");
        QCOMPARE(config.toJson().keys(), ModelLiveConfig::keys());
        // The raw bytes are compared because QJsonObject sorts its keys, so a comparison of
        // objects could not notice a wrong order.
        QCOMPARE(
            config.toJson().toJson(),
            QByteArray(R"({"fontColorValueChoice":6,"backgroundColorValueChoice":4,)"
                       R"("screenOrientation":"vertical","alignType":"left","speedValue":12.5,)"
                       R"("fontSizeValue":23,"lineHeightValue":1.4,"isMirror":false,)"
                       R"("opacityValue":40,"boardScreenDirection":"vertical","rotate":0,)"
                       R"("overlayMicphone":true,"sublineColorValueChoice":2,)"
                       R"("sublinePositionValue":100,"sublineOpacityValue":100,)"
                       R"("fontFamilyValueChoice":"yuanti"})"));
    }

    void strictReadingTakesTheReadingDefaults() {
        const Result<ModelLiveConfig> read = ModelLiveConfig::fromJson(requiredOnly());
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read->fontColorValueChoice, 1);
        QCOMPARE(read->alignType, QStringLiteral("center"));
        QCOMPARE(read->speedValue, 7.0);
        QCOMPARE(read->opacityValue, 70);         // not the fresh installation's 40
        QCOMPARE(read->sublinePositionValue, 80); // not the fresh installation's 100
        QCOMPARE(read->boardScreenDirection, QStringLiteral("vertical"));
        QCOMPARE(read->overlayMicphone, true);
        QCOMPARE(read->sublineColorValueChoice, 2);
        QCOMPARE(read->sublineOpacityValue, 100);
        QCOMPARE(read->fontFamilyValueChoice, QString());
    }

    void strictReading_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("error"); // empty: reads
        QTest::newRow("required-missing") << "speedValue" << QJsonValue(QJsonValue::Undefined)
                                          << "ModelLiveConfig.speedValue: required";
        // Null counts as absent. For a required key that is an error, while in the last row a
        // later key set to null reads without one.
        QTest::newRow("required-null")
            << "isMirror" << QJsonValue() << "ModelLiveConfig.isMirror: required";
        QTest::newRow("text-for-integer") << "rotate" << QJsonValue("1")
                                          << "ModelLiveConfig.rotate: expected integer, got string";
        // Strict reading refuses a fraction where an integer is wanted; it neither rounds nor cuts
        // it.
        QTest::newRow("fraction-for-integer")
            << "opacityValue" << QJsonValue(55.5)
            << "ModelLiveConfig.opacityValue: expected integer, got 55.5";
        QTest::newRow("number-for-boolean")
            << "isMirror" << QJsonValue(1)
            << "ModelLiveConfig.isMirror: expected boolean, got number";
        QTest::newRow("later-null-is-absent") << "opacityValue" << QJsonValue() << "";
    }
    void strictReading() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        const Result<ModelLiveConfig> read =
            ModelLiveConfig::fromJson(with(requiredOnly(), key, value));
        // An empty error text plays two parts: it marks the rows that must succeed, and it is what
        // error() must give after a success.
        QCOMPARE(read.ok(), error.isEmpty());
        QCOMPARE(read.error(), error);
    }

    void guideLinePositionKeepsItsIntegerPart() {
        const auto read =
            ModelLiveConfig::fromJson(with(requiredOnly(), "sublinePositionValue", 99.7));
        // This field is the exception to the refusal of fractions: 99.7 is accepted and cut to 99,
        // not rounded to 100.
        QCOMPARE(read->sublinePositionValue, 99);
    }

    void oldFamilyNameReadsAndWritesAsTheNewOne() {
        const auto read =
            ModelLiveConfig::fromJson(with(requiredOnly(), "fontFamilyValueChoice", "kaiti"));
        QCOMPARE(read->fontFamilyValueChoice, QStringLiteral("wenkai"));
        // The old name is translated while reading, so the next save writes the new name and the
        // old one disappears from the record.
        QCOMPARE(read->toJson().toJsonObject().value("fontFamilyValueChoice").toString(),
                 QStringLiteral("wenkai"));
        QStringList repairs;
        const ModelLiveConfig stored = ModelLiveConfig::fromStored(
            with(requiredOnly(), "fontFamilyValueChoice", "kaiti"), &repairs);
        QCOMPARE(stored.fontFamilyValueChoice, QStringLiteral("wenkai"));
        // Translating the old name is not a repair, so it must not leave a note.
        QVERIFY(repairs.isEmpty());
    }

    void strictReadingRoundTrips() {
        // Several values sit at the end of their range, such as palette index 13, line height 1.8,
        // opacity 1, rotate 3 and guide line position 310. A range check that is off by one would
        // change them or leave a repair note below.
        ModelLiveConfig config;
        config.fontColorValueChoice = 13;
        config.screenOrientation = QStringLiteral("horizontal_right");
        config.lineHeightValue = 1.8;
        config.isMirror = true;
        config.opacityValue = 1;
        config.rotate = 3;
        config.overlayMicphone = false;
        config.sublinePositionValue = 310;
        config.sublineOpacityValue = 0;
        const auto read = ModelLiveConfig::fromJson(config.toJson().toJsonObject());
        QVERIFY(read.ok());
        QVERIFY(read.value() == config);
        QStringList repairs;
        QVERIFY(ModelLiveConfig::fromStored(config.toJson().toJsonObject(), &repairs) == config);
        QVERIFY2(repairs.isEmpty(), qPrintable(repairs.join("; ")));
    }

    // The stored record is read field by field: a bad field takes its default (the fresh
    // installation's for the eight required keys, the reading default for the later ones) and
    // numbers are held to the panels' ranges; the rest of the record is kept.
    void storedRecordIsRepairedFieldByField_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QJsonValue>("read");
        QTest::addColumn<bool>("repaired");
        // The lambda's parameters turn numbers, texts and booleans into QJsonValue, so that each
        // row matches the column types declared above.
        auto row = [](const char *name, const char *key, QJsonValue value, QJsonValue read,
                      bool repaired) {
            QTest::newRow(name) << QString::fromLatin1(key) << value << read << repaired;
        };
        const QJsonValue absent(QJsonValue::Undefined);
        row("required-missing", "speedValue", absent, 5.0, true);
        row("required-wrong-type", "isMirror", "yes", false, true);
        // A palette index outside 0 to 13 takes the default and is not moved to the nearest end:
        // 14 gives 6, not 13. A nearby index would be just another colour.
        row("palette-index-too-large", "fontColorValueChoice", 14, 6, true);
        row("palette-index-negative", "backgroundColorValueChoice", -1, 4, true);
        row("palette-index-fraction", "sublineColorValueChoice", 1.5, 2, true);
        row("palette-last-index", "sublineColorValueChoice", 13, 13, false);
        row("unknown-alignment", "alignType", "justify", "left", true);
        row("unknown-orientation", "boardScreenDirection", "upside_down", "vertical", true);
        row("unknown-font", "fontFamilyValueChoice", "comic", "", true);
        // Measures work the other way and move to the nearest end of their range: speed 0 becomes
        // 1 and 1000 becomes 100.
        row("speed-below", "speedValue", 0, 1.0, true);
        row("speed-above", "speedValue", 1000, 100.0, true);
        row("speed-fraction-kept", "speedValue", 10.9, 10.9, false);
        row("font-size-below", "fontSizeValue", 2, 14.0, true);
        row("font-size-above", "fontSizeValue", 500.5, 120.0, true);
        row("line-height-below", "lineHeightValue", 0.5, 1.4, true);
        row("line-height-above", "lineHeightValue", 3, 1.8, true);
        row("opacity-zero", "opacityValue", 0, 1, true);
        // Cutting 55.9 to 55 is normal reading and leaves no note, whereas the fraction in a
        // palette index above counts as a fault.
        row("opacity-fraction-cut", "opacityValue", 55.9, 55, false);
        // Text is not parsed as a number, so "55" gives the reading default 70 and not 55.
        row("opacity-text", "opacityValue", "55", 70, true);
        // A later key may be missing without a note, since older records do not have it; a missing
        // required key is always noted.
        row("opacity-absent", "opacityValue", absent, 70, false);
        row("guide-line-above", "sublinePositionValue", 9000, 310, true);
        row("guide-line-below", "sublinePositionValue", 10, 50, true);
        row("guide-line-absent", "sublinePositionValue", absent, 80, false);
        row("guide-line-opacity-above", "sublineOpacityValue", 101, 100, true);
        row("guide-line-opacity-zero", "sublineOpacityValue", 0, 0, false);
        // The rotation wraps round in steps of four, so 4 becomes 0 and -1 becomes 3. The C++
        // remainder of -1 by 4 is -1, so a plain % would not be enough for the negative case.
        row("rotate-full-turn", "rotate", 4, 0, true);
        row("rotate-negative", "rotate", -1, 3, true);
        row("rotate-fraction", "rotate", 0.5, 0, true);
        row("huge-number", "fontSizeValue", 1e300, 120.0, true);
        row("object-for-boolean", "overlayMicphone", QJsonObject{}, true, true);
    }
    void storedRecordIsRepairedFieldByField() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QJsonValue, read);
        QFETCH(bool, repaired);
        QStringList repairs;
        const ModelLiveConfig config =
            ModelLiveConfig::fromStored(with(requiredOnly(), key, value), &repairs);
        // Going through the JSON form lets one comparison by key name serve fields of different
        // types.
        const QJsonObject json = config.toJson().toJsonObject();
        QCOMPARE(json.value(key), read);
        // Exactly one note is expected for a repaired row. More would mean that a sound field was
        // touched or the same fault was noted twice.
        QCOMPARE(repairs.size(), repaired ? 1 : 0);
        if (repaired)
            QVERIFY2(repairs.first().startsWith(key), qPrintable(repairs.first()));
        // Every other field is read as stored.
        for (const QString &other : requiredOnly().keys()) {
            // The changed key is left out because it may rightly differ; the remaining required
            // keys must come through as they were stored.
            if (other != key)
                QCOMPARE(json.value(other), requiredOnly().value(other));
        }
    }

    void emptyObjectReadsAsAFreshInstallationWithNotes() {
        QStringList repairs;
        const ModelLiveConfig config = ModelLiveConfig::fromStored(QJsonObject{}, &repairs);
        ModelLiveConfig expected;
        // The eight required keys fall back to the values of a new config, but the later keys are
        // merely absent and take the reading defaults. That is why these two fields have to be set
        // by hand.
        expected.opacityValue = 70;
        expected.sublinePositionValue = 80;
        QVERIFY(config == expected);
        QCOMPARE(repairs.size(), 8); // one per required key
    }

    void mapEncodingKeepsTheFixedOrderThenTheRest() {
        const QJsonObject map =
            object(R"({"zExtra":1,"rotate":2,"aExtra":"x","alignType":"right"})");
        // The known keys alignType and rotate come first in the model's order, and the two unknown
        // ones follow sorted by name, although zExtra came first in the input.
        QCOMPARE(encodeLiveConfigMap(map),
                 QByteArray(R"({"alignType":"right","rotate":2,"aExtra":"x","zExtra":1})"));
    }
};

QTEST_MAIN(TestLiveConfig)
#include "tst_live_config.moc"
