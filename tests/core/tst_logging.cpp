/*
 * Tests the log from the LogUtils calls down to the bytes in the daily files. Each test points
 * WriteLogService at a fresh temporary folder with initAt() before it logs, then reads the files
 * back. The first argument is the preferred parent of the "logs" folder and the second the
 * fallback. Tests that compare whole entries also set a manual clock, since both the file name and
 * the time stamp come from it.
 */
#include "core/utils/log_utils.h"
#include "core/utils/manual_clock.h"
#include "services/write_log_service.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace {
// A file that cannot be opened reads as empty, so a missing log shows up as a failed comparison.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entryFormatAndLevels() {
        TestFolders folders;
        ManualClockScope scope;
        scope.clock().setNow(QDateTime(QDate(2026, 3, 3), QTime(9, 5, 7)));
        WriteLogService::initAt(folders.path(), {});
        LogUtils::e("x");
        // The line feed is written as it is: one entry then covers two lines of the file, and only
        // the first carries a stamp.
        LogUtils::i("two\nlines");
        LogUtils::d("d");
        LogUtils::w("w");
        LogUtils::f("f");
        QCOMPARE(readAll(folders.file("logs/2026-03-03.txt")),
                 QByteArray("[2026-03-03 09:05:07] E: x\n"
                            "[2026-03-03 09:05:07] I: two\nlines\n"
                            "[2026-03-03 09:05:07] D: d\n"
                            "[2026-03-03 09:05:07] W: w\n"
                            "[2026-03-03 09:05:07] F: f\n"));
        QCOMPARE(LogUtils::_getNowTime(), QStringLiteral("2026-03-03 09:05:07=>>"));
    }

    void newDayStartsNewFile() {
        TestFolders folders;
        ManualClockScope scope;
        scope.clock().setNow(QDateTime(QDate(2026, 3, 3), QTime(23, 59, 59)));
        WriteLogService::initAt(folders.path(), {});
        LogUtils::i("late");
        // 23:59:59 plus 1000 ms is midnight of the next day. The file must change without another
        // initAt(), so the date is looked at after start-up too.
        scope.clock().advance(1000);
        LogUtils::i("early");
        QCOMPARE(readAll(folders.file("logs/2026-03-03.txt")),
                 QByteArray("[2026-03-03 23:59:59] I: late\n"));
        QCOMPARE(readAll(folders.file("logs/2026-03-04.txt")),
                 QByteArray("[2026-03-04 00:00:00] I: early\n"));
    }

    void executableFolderThatIsAFileFallsBack() {
        TestFolders folders;
        QFile blocker(folders.file("exe"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // "exe/logs" cannot be made when "exe" is a file.
        WriteLogService::initAt(folders.file("exe"), folders.file("support"));
        QCOMPARE(WriteLogService::logFolder(), QDir(folders.file("support")).filePath("logs"));
        LogUtils::i("fallback");
        QVERIFY(QDir(folders.file("support/logs")).entryList(QDir::Files).size() == 1);
    }

    void noFolderMeansSilentlyOff() {
        TestFolders folders;
        QFile blocker(folders.file("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Both candidates are the same plain file, so no "logs" folder can be made under either.
        WriteLogService::initAt(folders.file("file"), folders.file("file"));
        QVERIFY(WriteLogService::logFolder().isEmpty());
        LogUtils::e("dropped"); // must not throw or crash
    }

    void removedFolderLosesEntryAndRecovers() {
        TestFolders folders;
        WriteLogService::initAt(folders.path(), {});
        // The folder goes away after initAt() has succeeded. The next entry has nowhere to go, and
        // once the folder is back logging must resume without a new initAt().
        QVERIFY(QDir(folders.file("logs")).removeRecursively());
        LogUtils::i("lost");
        QVERIFY(QDir().mkpath(folders.file("logs")));
        LogUtils::i("kept");
        const QStringList files = QDir(folders.file("logs")).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // No manual clock here, so the stamp and file name are unknown and only the end of the
        // entry is compared.
        QVERIFY(readAll(folders.file("logs/" + files.first())).endsWith("I: kept\n"));
    }

    void concurrentWritersKeepWholeLines() {
        TestFolders folders;
        WriteLogService::initAt(folders.path(), {});
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop changes it while the thread may still be
            // running.
            threads << QThread::create([t] {
                for (int i = 0; i < 200; ++i)
                    LogUtils::i(QStringLiteral("thread %1 entry %2").arg(t).arg(i));
            });
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            // A QThread must have finished before it is deleted.
            QVERIFY(thread->wait(20000));
            delete thread;
        }
        const QStringList files = QDir(folders.file("logs")).entryList(QDir::Files);
        const QList<QByteArray> lines = readAll(folders.file("logs/" + files.first())).split('\n');
        QCOMPARE(lines.size(), 801); // 800 entries and the empty rest after the last line feed
        // The order between threads is open, so only the form of each line is checked; a torn or
        // merged entry would break it or the count of 4 x 200.
        for (int i = 0; i < 800; ++i)
            QVERIFY2(lines[i].contains("] I: thread "), lines[i].constData());
    }
};

QTEST_MAIN(TestLogging)
#include "tst_logging.moc"
