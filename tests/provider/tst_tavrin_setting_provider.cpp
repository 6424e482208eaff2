/*
 * Checks TavrinSettingProvider, which keeps the whole live config as one JSON text under a single
 * key of the SystemAbility store. setConfig() merges a few changed keys into the current record,
 * saves the result and emits changed(); config() reads the record back, with faults repaired and
 * logged. Tests write raw text under the key with store() to play a damaged or older record. The
 * provider also holds settings in memory for the current run, so a test of what was really saved
 * resets the store and makes a new provider or reads the store directly.
 */
#include "core/json/json_reader.h"
#include "core/utils/system_ability.h"
#include "models/model_live_config.h"
#include "provider/tavrin_setting_provider.h"
#include "services/write_log_service.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>

#include <csignal>
#include <sys/resource.h>

namespace {
const QString kKey = QStringLiteral("live_config");

QString storedText() {
    // A missing key and a stored empty text look the same here, which is enough for checking that
    // nothing was saved.
    return SystemAbility::getLocalStorage<QString>(kKey).value_or(QString());
}

void store(const QString &text) {
    QVERIFY(waitFor(SystemAbility::saveLocalStorage(kKey, text)).ok());
}

ModelLiveConfig readConfig(TavrinSettingProvider &provider) {
    const Future<ModelLiveConfig> future = provider.config();
    const Result<ModelLiveConfig> &read = waitFor(future);
    // QVERIFY contains a plain return and cannot be used in a function that returns a value, so a
    // failed read ends the whole test program.
    if (!read.ok())
        qFatal("config failed: %s", qPrintable(read.error()));
    return read.value();
}

QByteArray logText() {
    QByteArray all;
    const QDir folder(WriteLogService::logFolder());
    // The files are joined so that a test need not know a log file's name and can count entries
    // over the whole folder.
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// A file-size limit makes the preferences write fail the way a full disk does.
class FileSizeLimit {
public:
    // The limit applies to the whole process, log files included, so an object of this class
    // should live just as long as the one write that has to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        // By default SIGXFSZ ends the process when a write goes over the limit. With the signal
        // ignored, the write returns an error instead. This is done before the limit is lowered,
        // so that no write can meet the limit with the default handler.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Just the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back first, while the signal is still ignored; the reverse order would
        // leave a moment in which a large write could end the process.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Holds the required keys and none of the later ones, as an older record would.
const char *kRequiredOnly = R"({"fontColorValueChoice":1,"backgroundColorValueChoice":2,)"
                            R"("screenOrientation":"vertical","alignType":"center","speedValue":7,)"
                            R"("fontSizeValue":30,"lineHeightValue":1.6,"isMirror":true})";
} // namespace

class TestTavrinSettingProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SystemAbility::resetForTests(); }
    void cleanup() { SystemAbility::resetForTests(); }

    void nothingStoredGivesTheFreshInstallation() {
        TestFolders folders;
        TavrinSettingProvider provider;
        const ModelLiveConfig config = readConfig(provider);
        QCOMPARE(config.opacityValue, 40);
        QCOMPARE(config.sublinePositionValue, 100);
        // With no record at all, the later keys take the values of a new config, 40 and 100. The
        // reading defaults 70 and 80 are for a record that exists but lacks those keys.
        QVERIFY(config == ModelLiveConfig());
        QVERIFY(storedText().isEmpty()); // reading stores nothing
    }

    void storedRecordWithoutLaterKeysTakesTheReadingDefaults() {
        TestFolders folders;
        store(kRequiredOnly);
        TavrinSettingProvider provider;
        const ModelLiveConfig config = readConfig(provider);
        QCOMPARE(config.alignType, QStringLiteral("center"));
        QCOMPARE(config.opacityValue, 70);
        QCOMPARE(config.sublinePositionValue, 80);
    }

    void firstChangeSavesTheWholeDefaultMap() {
        TestFolders folders;
        TavrinSettingProvider provider;
        QSignalSpy changed(&provider, &TavrinSettingProvider::changed);
        QVERIFY(waitFor(provider.setConfig({{"opacityValue", 55}})).ok());
        QCOMPARE(changed.size(), 1);
        ModelLiveConfig expected;
        expected.opacityValue = 55;
        // The saved text holds every key and not just the changed one. The guide line position is
        // therefore stored as 100, and later reads do not fall back to 80.
        QCOMPARE(storedText(), QString::fromUtf8(expected.toJson().toJson()));
        QVERIFY(readConfig(provider) == expected);
    }

    void changesMergeIntoTheStoredRecord() {
        TestFolders folders;
        store(QStringLiteral(
            R"({"speedValue":33,"fontSizeValue":40,"alignType":"left",)"
            R"("phoneOnly":"kept","fontColorValueChoice":1,"backgroundColorValueChoice":2,)"
            R"("screenOrientation":"vertical","lineHeightValue":1.5,"isMirror":false})"));
        TavrinSettingProvider provider;
        // One key is replaced and one is added, while phoneOnly, which the model does not know,
        // must survive the save.
        QVERIFY(waitFor(provider.setConfig({{"alignType", "right"}, {"sublinePositionValue", 120}}))
                    .ok());
        const QJsonObject stored = QJsonDocument::fromJson(storedText().toUtf8()).object();
        QCOMPARE(stored.value("speedValue").toDouble(), 33.0);
        QCOMPARE(stored.value("alignType").toString(), QStringLiteral("right"));
        QCOMPARE(stored.value("sublinePositionValue").toInt(), 120);
        QCOMPARE(stored.value("phoneOnly").toString(), QStringLiteral("kept"));
        // Known keys first in their fixed order, then the rest.
        QVERIFY(storedText().startsWith(
            R"({"fontColorValueChoice":1,"backgroundColorValueChoice":2,)"));
        // In the fixed order, sublineOpacityValue and fontFamilyValueChoice would come after the
        // guide line position. They are missing here, so a merge adds the changed keys and does
        // not fill in defaults.
        QVERIFY(storedText().endsWith(R"("sublinePositionValue":120,"phoneOnly":"kept"})"));
        const ModelLiveConfig config = readConfig(provider);
        QCOMPARE(config.speedValue, 33.0);
        QCOMPARE(config.alignType, QStringLiteral("right"));
    }

    void storedChangesSurviveARestart() {
        TestFolders folders;
        {
            // The second change must keep the first one. The block then destroys the provider, so
            // its memory cannot help the read after the restart.
            TavrinSettingProvider provider;
            waitFor(provider.setConfig({{"fontFamilyValueChoice", "wenkai"}}));
            waitFor(provider.setConfig({{"rotate", 2}}));
        }
        SystemAbility::resetForTests();
        TavrinSettingProvider provider;
        const ModelLiveConfig config = readConfig(provider);
        QCOMPARE(config.fontFamilyValueChoice, QStringLiteral("wenkai"));
        QCOMPARE(config.rotate, 2);
    }

    // A damaged record never stops a board: it reads as defaults, and the fault is logged.
    void damagedRecordReadsAsDefaults_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("logged");
        QTest::newRow("not-json") << R"({"speedValue":)" << QByteArray("stored text unreadable");
        // An array is valid JSON but not an object, so it counts as unreadable text, while the two
        // rows after it are objects and are faulted field by field.
        QTest::newRow("array") << R"([1,2])" << QByteArray("stored text unreadable");
        QTest::newRow("empty-object") << "{}" << QByteArray("fontColorValueChoice missing");
        QTest::newRow("wrong-types") << R"({"speedValue":"fast","isMirror":"no"})"
                                     << QByteArray("speedValue: expected number, got string");
    }
    void damagedRecordReadsAsDefaults() {
        QFETCH(QString, stored);
        QFETCH(QByteArray, logged);
        TestFolders folders;
        // The log folder is set before the provider reads, so that its warning lands where
        // logText() looks.
        WriteLogService::initAt(folders.path(), {});
        store(stored);
        TavrinSettingProvider provider;
        const ModelLiveConfig config = readConfig(provider);
        QCOMPARE(config.speedValue, 5.0);
        QCOMPARE(config.isMirror, false);
        QCOMPARE(config.alignType, QStringLiteral("left"));
        QVERIFY2(logText().contains(logged), logText().constData());
        QVERIFY(logText().contains("W: [live_config]"));

        // Read again (boards do on every redraw): the same fault is logged once.
        readConfig(provider);
        // Both reads are covered by this count, so a second warning from the repeated read would
        // make it 2.
        QCOMPARE(logText().count("[live_config]"), 1);
    }

    void changeOverAnUnreadableRecordStartsFromTheWorkingMap() {
        TestFolders folders;
        TavrinSettingProvider provider;
        QVERIFY(waitFor(provider.setConfig({{"speedValue", 42}})).ok());
        // This goes round the provider and spoils the stored text, while the provider still has
        // the settings from its own change.
        store(QStringLiteral("garbage"));
        QVERIFY(readConfig(provider).speedValue == 42.0); // the last good settings of this run
        QVERIFY(waitFor(provider.setConfig({{"alignType", "center"}})).ok());
        const Result<QJsonObject> stored = parseJsonObject(storedText().toUtf8());
        QVERIFY(stored.ok());
        QCOMPARE(stored->value("speedValue").toDouble(), 42.0);
        QCOMPARE(stored->value("alignType").toString(), QStringLiteral("center"));
        // All sixteen keys are back, because the new record was built from the full map in memory
        // and not from the one changed key.
        QCOMPARE(stored->size(), 16);
    }

    void outOfRangeChangeIsStoredButReadInRange() {
        TestFolders folders;
        TavrinSettingProvider provider;
        // Both values lie outside their ranges and the change is still accepted; the reading
        // brings them in, so 999 becomes 120 and 0 becomes 1.
        waitFor(provider.setConfig({{"fontSizeValue", 999}, {"opacityValue", 0}}));
        const ModelLiveConfig config = readConfig(provider);
        QCOMPARE(config.fontSizeValue, 120.0);
        QCOMPARE(config.opacityValue, 1);
    }

    void failedSaveStillAppliesForThisRunAndFails() {
        TestFolders folders;
        TavrinSettingProvider provider;
        QSignalSpy changed(&provider, &TavrinSettingProvider::changed);
        // The padding makes the preferences file larger than 4096 bytes, so saving even a short
        // change must go over the limit. It is written before the limit is set, and it later shows
        // that the old file survived.
        waitFor(SystemAbility::saveLocalStorage("padding", QString(8000, QLatin1Char('x'))));
        {
            FileSizeLimit limit(4096);
            QVERIFY(!waitFor(provider.setConfig({{"alignType", "right"}})).ok());
        }
        // The signal comes even though the save failed, because the new setting is in force for
        // this run.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(readConfig(provider).alignType, QStringLiteral("right"));

        // The file on disk is the one before the failed write, not a truncated copy.
        SystemAbility::resetForTests();
        QVERIFY(SystemAbility::getLocalStorage<QString>("padding").has_value());
        // The change lived in memory alone, so after the restart the key is absent, as it was
        // before the failed save.
        QVERIFY(!SystemAbility::getLocalStorage<QString>(kKey).has_value());
    }
};

QTEST_MAIN(TestTavrinSettingProvider)
#include "tst_tavrin_setting_provider.moc"
