/*
 * Checks the SystemAbility key-value store: typed values, removal, grouped saves, file
 * permissions, damaged files and failed writes. A save is asynchronous, so the tests pass its
 * future to waitFor() before they look at the result or the file. Calling resetForTests() drops
 * the state shared by the whole process, and the next read then has to go back to the file. The
 * tests of damage and failed writes work on the file itself, at the path that storePath() gives.
 */
#include "core/utils/system_ability.h"
#include "services/write_log_service.h"
#include "file_size_limit.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void writeFile(const QString &path, const QByteArray &bytes) {
    // Opening a file for writing does not create missing parent folders, so the folder is made
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from the function it stands in, so a failed open is recorded and ends this
    // helper, while the calling test carries on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty bytes as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SystemAbility::resetForTests(); }
    void cleanup() { SystemAbility::resetForTests(); }

    void valuesKeepTheirTypesAcrossARestart() {
        TestFolders folders;
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("flag", true)).ok());
        // This is 2^53 + 1, which a double cannot hold. If the store passed it through a JSON
        // number kept as a double, it would come back as 9007199254740992.
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("folderIndex", qint64(9007199254740993))).ok());
        // A whole-number double is the hard case for types: written as plain 800 it could come
        // back as an integer.
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("window_board_session_w", 800.0)).ok());
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("token", QStringLiteral("台词-token"))).ok());
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("list", QStringList{"a", "b"})).ok());

        SystemAbility::resetForTests(); // as if the program started again
        QCOMPARE(SystemAbility::getLocalStorage<bool>("flag"), std::optional<bool>(true));
        QCOMPARE(SystemAbility::getLocalStorage<qint64>("folderIndex"),
                 std::optional<qint64>(9007199254740993));
        QCOMPARE(SystemAbility::getLocalStorage<double>("window_board_session_w"),
                 std::optional<double>(800.0));
        // The stored type must match the requested one: a double is not converted to qint64, even
        // when it has no fraction.
        QVERIFY(!SystemAbility::getLocalStorage<qint64>("window_board_session_w").has_value());
        QCOMPARE(SystemAbility::getLocalStorage<QString>("token"), std::optional<QString>("台词-token"));
        QCOMPARE(SystemAbility::getLocalStorage<QStringList>("list"),
                 std::optional<QStringList>(QStringList{"a", "b"}));
        QVERIFY(!SystemAbility::getLocalStorage<QString>("absent").has_value());
    }

    void nullChangesNothingAndRemoveRemoves() {
        TestFolders folders;
        waitFor(SystemAbility::saveLocalStorage("x", QStringLiteral("kept")));
        // A default-made PreferenceValue is the null value. Saving it leaves the old text in
        // place; taking a key away needs removeLocalStorage().
        waitFor(SystemAbility::saveLocalStorage("x", PreferenceValue{}));
        QCOMPARE(SystemAbility::getLocalStorage<QString>("x"), std::optional<QString>("kept"));
        QVERIFY(waitFor(SystemAbility::removeLocalStorage("x")).ok());
        // The restart makes sure that the removal reached the file and not just the values in
        // memory.
        SystemAbility::resetForTests();
        QVERIFY(!SystemAbility::getLocalStorage<QString>("x").has_value());
    }

    // Several values saved together come back after a restart; a null among them changes nothing.
    void severalValuesInOneWrite() {
        TestFolders folders;
        waitFor(SystemAbility::saveLocalStorage("kept", QStringLiteral("old")));
        QVERIFY(waitFor(SystemAbility::saveLocalStorage({{"window_board_session_w", 640.0},
                                                         {"kept", PreferenceValue{}},
                                                         {"window_board_session_h", 360.5}}))
                    .ok());
        SystemAbility::resetForTests();
        QCOMPARE(SystemAbility::getLocalStorage<double>("window_board_session_w"),
                 std::optional<double>(640.0));
        QCOMPARE(SystemAbility::getLocalStorage<double>("window_board_session_h"),
                 std::optional<double>(360.5));
        QCOMPARE(SystemAbility::getLocalStorage<QString>("kept"), std::optional<QString>("old"));
    }

    void fileIsReadableByItsOwnerOnly() {
        TestFolders folders;
        waitFor(SystemAbility::saveLocalStorage("token", QStringLiteral("secret")));
        const QFileDevice::Permissions permissions = QFileInfo(SystemAbility::storePath()).permissions();
        // The mask keeps the read and write bits of group and others, and all four must be off.
        // Execute bits are not looked at.
        QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(permissions & QFileDevice::ReadOwner);
    }

    void damagedFileIsSetAsideAndReadAsEmpty_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The rows go from text that is not JSON, through JSON of the wrong shape, to a
        // well-formed entry whose type or value does not fit. One bad entry is enough to set the
        // whole file aside.
        QTest::newRow("not-json") << QByteArray("{\"values\": {\"token\":");
        QTest::newRow("wrong-shape") << QByteArray("[1,2,3]");
        QTest::newRow("values-not-object") << QByteArray("{\"values\": 3}");
        QTest::newRow("unknown-type") << QByteArray(R"({"values":{"a":{"type":"blob","value":1}}})");
        QTest::newRow("mistyped-value") << QByteArray(R"({"values":{"a":{"type":"bool","value":"yes"}}})");
        // The byte C3 opens a two-byte UTF-8 sequence, but 28 cannot continue one, so the text is
        // invalid although the JSON around it is well formed.
        QTest::newRow("invalid-utf8") << QByteArray("{\"values\":{\"a\":{\"type\":\"string\",\"value\":\"\xc3\x28\"}}}");
    }
    void damagedFileIsSetAsideAndReadAsEmpty() {
        QFETCH(QByteArray, bytes);
        TestFolders folders;
        // The log must be open before the damaged file is read, as the test later looks for the
        // error entry in this folder.
        WriteLogService::initAt(folders.path(), {});
        const QString path = SystemAbility::storePath();
        // The reset comes before the bytes are written, so that the read below has to load the
        // damaged file and cannot answer from memory.
        SystemAbility::resetForTests();
        writeFile(path, bytes);

        QVERIFY(!SystemAbility::getLocalStorage<bool>("a").has_value());
        // The damaged file is moved away under a new name with its bytes unchanged, so its content
        // can still be recovered by hand.
        QVERIFY(!QFile::exists(path));
        const QStringList aside = QFileInfo(path).dir().entryList({"preferences.json.corrupt-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QFileInfo(path).dir().filePath(aside.first())), bytes);
        const QStringList logs = QDir(folders.file("logs")).entryList(QDir::Files);
        // With no log file, value(0) gives an empty name, the read gives no bytes and the check
        // fails without an index out of range.
        QVERIFY(readFile(folders.file("logs/" + logs.value(0))).contains("E: preferences file"));

        // The store works on after the damage.
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("a", true)).ok());
        QCOMPARE(SystemAbility::getLocalStorage<bool>("a"), std::optional<bool>(true));
    }

    void failedWriteIsReportedAndTheOldFileStays() {
        TestFolders folders;
        waitFor(SystemAbility::saveLocalStorage("token", QStringLiteral("old")));
        const QString path = SystemAbility::storePath();
        const QByteArray before = readFile(path);
        {
            // A file-size limit makes the write fail the way a full disk does, even for root.
            FileSizeLimit limit(4096);
            const Result<Unit> &result =
                waitFor(SystemAbility::saveLocalStorage("user", QString(100000, QLatin1Char('x'))));
            QVERIFY(!result.ok());
        }
        QCOMPARE(readFile(path), before);
        // Hidden files are listed too, so that a temporary file left behind by the failed write
        // would be noticed even under a dotted name.
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden),
                 QStringList{"preferences.json"});
    }

    void packageInfoSplitsTheVersionText() {
        const PackageInfo info = SystemAbility::packageInfo();
        // Both expected texts are literals, so this test has to change whenever packageInfo()
        // reports another version.
        QCOMPARE(info.version, QStringLiteral("6.8.1"));
        QCOMPARE(info.buildNumber, QStringLiteral("681"));
    }
};

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
