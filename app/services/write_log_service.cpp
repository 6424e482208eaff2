/*
 * Appends time-stamped lines to one text file per day, in a folder chosen once by init(). All
 * functions share a single LogState behind its mutex. An empty folder in it means logging is off,
 * which is also the state before init(), so earlier messages are dropped.
 */
#include "services/write_log_service.h"

#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>

namespace {
// dayText is the day that filePath was built for; the two change together under the mutex.
struct LogState {
    QMutex mutex;
    QString folder;
    QString dayText;
    QString filePath;
};

LogState &state() {
    // Created on first use, which C++ makes thread-safe, so logging does not depend on the order
    // of static initialisation.
    static LogState logState;
    return logState;
}

QString dayTextOf(const QDateTime &time) { return time.toString(QStringLiteral("yyyy-MM-dd")); }

// Writes *folder only on success, so a failed first candidate leaves nothing behind for the
// second.
bool prepareFolder(const QString &base, QString *folder) {
    if (base.isEmpty())
        return false;
    const QString candidate = QDir(base).filePath(QStringLiteral("logs"));
    if (!QDir().mkpath(candidate))
        return false;
    // A folder that exists but cannot take files is no better than none.
    QFile probe(QDir(candidate).filePath(QStringLiteral(".write_probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    *folder = candidate;
    return true;
}
} // namespace

Future<Unit> WriteLogService::init() {
    const QString executableFolder = QCoreApplication::applicationDirPath();
    initAt(executableFolder,
           QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return Future<Unit>::ready(Unit{});
}

void WriteLogService::initAt(const QString &executableFolder, const QString &applicationSupportFolder) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    QString folder;
    if (!prepareFolder(executableFolder, &folder) && !prepareFolder(applicationSupportFolder, &folder)) {
        s.folder.clear();
        s.dayText.clear();
        s.filePath.clear();
        return;
    }
    s.folder = folder;
    s.dayText = dayTextOf(Clock::instance().now());
    s.filePath = QDir(folder).filePath(s.dayText + QStringLiteral(".txt"));
}

void WriteLogService::log(const QString &message) {
    LogState &s = state();
    // One reading of the clock gives both the file and the stamp, so an entry lands in the file of
    // its own day even around midnight.
    const QDateTime now = Clock::instance().now();
    QMutexLocker lock(&s.mutex);
    if (s.folder.isEmpty())
        return;
    const QString day = dayTextOf(now);
    if (s.filePath.isEmpty() || s.dayText != day) {
        s.dayText = day;
        s.filePath = QDir(s.folder).filePath(day + QStringLiteral(".txt"));
    }
    // Opened and closed for each entry, so no handle is held between calls.
    QFile file(s.filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString entry = QStringLiteral("[") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                          QStringLiteral("] ") + message + QLatin1Char('\n');
    file.write(entry.toUtf8());
    file.flush();
}

QString WriteLogService::logFolder() {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.folder;
}
