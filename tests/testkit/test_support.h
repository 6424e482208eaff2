#pragma once

#include "core/async/future.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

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

// Runs the event loop on real time until the condition holds, sleeping in it while nothing
// happens (QCoreApplication::processEvents with a time limit never waits, so a loop of those
// spins without giving a socket, a thread or a child process any time); false when it did not
// hold within timeoutMs.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

// How advanceUntil shares out time: the manual clock moves stepMs at a time, and after each
// step the event loop runs for up to realMs of real time, for what the clock does not drive
// (sockets and TLS handshakes, the stand-in's threads, child processes, the X server,
// PulseAudio). With realMs below stepMs the manual clock runs that much faster than real time,
// so the program's own time-outs on it come that much sooner.
struct ClockSteps {
    int stepMs = 10;
    int realMs = 10;
    int timeoutMs = 10000;
};

// Advances the manual clock in steps until the condition holds, giving real time between
// steps; false when it did not hold within steps.timeoutMs of real time. The wait for a reply,
// a reconnect or a process that also needs the program's timers to run.
bool advanceUntil(ManualClock &clock, const std::function<bool()> &condition,
                  ClockSteps steps = {});

// Runs the event loop until the future has finished (an asynchronous step, never a fixed sleep);
// gives up after timeoutMs so a broken test fails instead of hanging.
template <typename T> const Result<T> &waitFor(const Future<T> &future, int timeoutMs = 20000) {
    waitUntil([&future] { return future.isFinished(); }, timeoutMs);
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
