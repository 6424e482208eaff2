#pragma once

#include "core/async/future.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

class ManualClock;

// Puts the standard folders into Qt's test locations inside a fresh temporary folder, so a
// test never touches the real user's preferences or logs. One per test case.
class TestFolders {
public:
    TestFolders();
    ~TestFolders();
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray previousHome_;
};

// Installs a ManualClock for the lifetime of the object.
class ManualClockScope {
public:
    ManualClockScope();
    ~ManualClockScope();
    ManualClock &clock() { return *clock_; }

private:
    ManualClock *clock_;
};

// Runs the event loop until the future has finished (an asynchronous step, never a fixed sleep);
// gives up after timeoutMs so a broken test fails instead of hanging.
template <typename T>
const Result<T> &waitFor(const Future<T> &future, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!future.isFinished()) {
        static const Result<T> timedOut = Result<T>::failure(QStringLiteral("test timed out"));
        return timedOut;
    }
    return future.result();
}

// Lets queued continuations and posted events run.
void drainEvents();

// The folder of the tests' source (fixtures) and of the build (stand-in binary, certificates).
QString testDataPath(const QString &relative);
QString buildPath(const QString &relative);
