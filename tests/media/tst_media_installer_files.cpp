// The installer's file name, the size and progress texts, and the checks before an installer
// may start.
#include "features/shell/installer_download.h"
#include "features/shell/installer_file_name.h"
#include "features/shell/upgrade_progress_card.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs the installer's text helpers and its pre-start file check against tables of inputs. Each
// method ending in _data fills rows, and Qt Test then calls the method of the same name once per
// row, which fetches its columns by name. The name, size and progress tests compare finished
// strings exactly, while the verify test first writes a file into a temporary folder and then asks
// for the verdict. Rows share no state, so they can be added or reordered freely.
class TestInstallerFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileName_data();
    void fileName();
    void byteSize_data();
    void byteSize();
    void progressTexts_data();
    void progressTexts();
    void verify_data();
    void verify();
};

void TestInstallerFiles::fileName_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    const QString p = QStringLiteral("诺瓦提词器桌面版_");
    QTest::newRow("plain") << "https://h/dl/setup-6.9.exe" << p + "setup-6.9.exe";
    // Decoding has to come before the split into segments: "..%2F..%2Fx" turns into "../../x", of
    // which only "x" may survive. Splitting first would keep the whole encoded text as one name.
    QTest::newRow("encoded-traversal") << "https://h/dl/..%2F..%2Fx" << p + "x";
    QTest::newRow("encoded-backslash") << "https://h/dl/..%5C..%5Cwin.exe" << p + "win.exe";
    // An empty or dots-only last segment leaves just the prefix. The word "installer" is expected
    // only for the address that has no path at all.
    QTest::newRow("dots-only") << "https://h/dl/.." << p;
    QTest::newRow("trailing-slash") << "https://h/dl/" << p;
    QTest::newRow("no-path") << "https://h" << p + "installer";
    QTest::newRow("control-characters") << "https://h/a%0Ab%00c.exe" << p + "abc.exe";
    // Decoded, the segment is a<b>:"|?*.msi. Windows forbids these punctuation marks in file
    // names, so they are dropped rather than replaced, leaving "ab.msi".
    QTest::newRow("reserved-characters") << "https://h/a%3Cb%3E%3A%22%7C%3F%2A.msi" << p + "ab.msi";
    // Windows reserves CON even with an extension, so an underscore is put in front of it.
    QTest::newRow("device-name") << "https://h/CON.exe" << p + "_CON.exe";
    QTest::newRow("trailing-dots") << "https://h/setup.exe..." << p + "setup.exe";
    // The slash inside the query must not be taken for a path separator, or the name would become
    // "2".
    QTest::newRow("query-ignored") << "https://h/setup.exe?sig=1/2" << p + "setup.exe";
}

void TestInstallerFiles::fileName() {
    QFETCH(QString, url);
    QFETCH(QString, name);
    const QString made = installerFileName(QUrl(url));
    QCOMPARE(made, name);
    QVERIFY(!made.contains(QLatin1Char('/')) && !made.contains(QLatin1Char('\\')));
    QVERIFY(!made.contains(QStringLiteral("..")));
}

void TestInstallerFiles::byteSize_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 B";
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    QTest::newRow("1024") << qint64(1024) << "1.0 KB";
    // The unit is chosen from the byte count before rounding: 1048575 / 1024 is 1023.999, which
    // stays in KB and rounds up to "1024.0".
    QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
    QTest::newRow("1048576") << qint64(1048576) << "1.00 MB";
}

void TestInstallerFiles::byteSize() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(formatByteSize(bytes), text);
}

void TestInstallerFiles::progressTexts_data() {
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total"); // -2: none
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<double>("fraction"); // -1: indeterminate
    QTest::newRow("no-total") << qint64(2048) << qint64(-2) << "2.0 KB 已下载"
                              << "" << -1.0;
    // A total of zero counts as unknown, just like a missing or negative one, so no percentage is
    // ever divided by it.
    QTest::newRow("zero-total") << qint64(0) << qint64(0) << "0 B 已下载"
                                << "" << -1.0;
    QTest::newRow("negative-total") << qint64(10) << qint64(-1) << "10 B 已下载"
                                    << "" << -1.0;
    QTest::newRow("half") << qint64(1048576) << qint64(2097152) << "1.00 MB / 2.00 MB"
                          << "50.0%" << 0.5;
    // The sizes stay truthful (3000 / 1024 is 2.9, 2000 / 1024 is 2.0), but the fraction of 1.5 is
    // capped at 1.
    QTest::newRow("beyond-total") << qint64(3000) << qint64(2000) << "2.9 KB / 2.0 KB"
                                  << "100.0%" << 1.0;
}

void TestInstallerFiles::progressTexts() {
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, size);
    QFETCH(QString, percent);
    QFETCH(double, fraction);
    // Only -2 turns into "no total"; 0 and -1 are passed on as real values, so the code under test
    // has to reject them itself.
    BytesProgress progress{received, total == -2 ? std::nullopt : std::optional<qint64>(total)};
    const ProgressTexts texts = ProgressTexts::of(progress);
    QCOMPARE(texts.sizeText, size);
    QCOMPARE(texts.percentText, percent);
    QCOMPARE(texts.fraction.has_value(), fraction >= 0);
    if (texts.fraction)
        QCOMPARE(*texts.fraction, fraction);
}

void TestInstallerFiles::verify_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("md5"); // "good": the file's own, in capitals with blanks around
    QTest::addColumn<bool>("ok");
    QTest::newRow("good") << 600 << "good" << true;
    QTest::newRow("exactly-512") << 512 << "good" << true;
    // The digest is right here, so the length alone must cause the refusal; 512 bytes is the
    // smallest size accepted.
    QTest::newRow("shorter-than-512") << 511 << "good" << false;
    QTest::newRow("missing-file") << -1 << "good" << false;
    QTest::newRow("digest-differs") << 600 << "0123456789abcdef0123456789abcdef" << false;
    QTest::newRow("no-digest") << 600 << "" << false;
}

void TestInstallerFiles::verify() {
    QFETCH(int, bytes);
    QFETCH(QString, md5);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.exe"));
    const QByteArray body(qMax(0, bytes), 'x');
    if (bytes >= 0) {
        // The file is closed at the end of this block, which flushes its buffer before
        // verifyInstaller reads the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
    }
    // Capitals and surrounding blanks must not matter in the comparison. For the missing file the
    // digest is that of an empty body, so it is well formed and only the absence can fail.
    if (md5 == QStringLiteral("good"))
        md5 = QStringLiteral("  ") +
              QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex())
                  .toUpper() +
              QStringLiteral(" ");
    QCOMPARE(verifyInstaller(path, md5).ok(), ok);
}

QTEST_MAIN(TestInstallerFiles)
#include "tst_media_installer_files.moc"
