#include "test_support.h"

#include "core/utils/manual_clock.h"

#include <QDir>
#include <QStandardPaths>

TestFolders::TestFolders() {
    previousHome_ = qgetenv("HOME");
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

TestFolders::~TestFolders() { qputenv("HOME", previousHome_); }

ManualClockScope::ManualClockScope() : clock_(new ManualClock) { Clock::setInstance(clock_); }

// The clock is left alive on purpose: a timer made under it (a request's time-out on a reply
// still in flight when the test ends) keeps its clock and may start again later; it must find a
// stopped clock that never fires, not freed memory.
ManualClockScope::~ManualClockScope() { Clock::setInstance(nullptr); }

void drainEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString testDataPath(const QString &relative) {
    return QDir(qEnvironmentVariable("NORVA_TEST_DATA")).filePath(relative);
}

QString buildPath(const QString &relative) {
    return QDir(qEnvironmentVariable("NORVA_BUILD_DIR")).filePath(relative);
}
