#include "test_support.h"

#include "core/utils/manual_clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {
// How often a wait looks at its condition when no event comes: a child process ending or a
// file appearing wakes no event loop.
constexpr int kWakeMs = 5;
// How long a wait stays awake after an event before it blocks again: a stream of events (a
// large upload through the in-process stand-in) then runs without a wake-up for each piece.
constexpr int kStayAwakeMs = 2;

// Runs events as they come until the deadline passes or the condition holds, blocking while
// there are none. The condition is looked at when the loop is idle, after everything that was
// pending (a chain of posted events) has run.
void runEventsUntil(const QDeadlineTimer &deadline, const std::function<bool()> &condition) {
    QTimer wake;
    wake.start(int(std::clamp<qint64>(deadline.remainingTime(), 1, kWakeMs)));
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QElapsedTimer awake;
        awake.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, kWakeMs);
        while (awake.elapsed() < kStayAwakeMs && !condition() && !deadline.hasExpired());
    }
}
} // namespace

TestFolders::TestFolders() {
    previousHome_ = qgetenv("HOME");
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

TestFolders::~TestFolders() {
    qputenv("HOME", previousHome_);
}

ManualClockScope::ManualClockScope()
    : clock_(new ManualClock) {
    Clock::setInstance(clock_);
}

// The clock is left alive on purpose: a timer made under it (a request's time-out on a reply
// still in flight when the test ends) keeps its clock and may start again later; it must find a
// stopped clock that never fires, not freed memory.
ManualClockScope::~ManualClockScope() {
    Clock::setInstance(nullptr);
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    runEventsUntil(QDeadlineTimer(timeoutMs), condition);
    return condition();
}

bool advanceUntil(ManualClock &clock, const std::function<bool()> &condition, ClockSteps steps) {
    const QDeadlineTimer deadline(steps.timeoutMs);
    while (!condition() && !deadline.hasExpired()) {
        clock.advance(steps.stepMs);
        const qint64 realMs = std::min<qint64>(steps.realMs, deadline.remainingTime());
        runEventsUntil(QDeadlineTimer(realMs), condition);
    }
    return condition();
}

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
