#pragma once

#include "core/async/future.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <functional>

// What the benchmark programs share: waiting on the event loop, the stand-in program, pointing
// the service clients at it and the demo account's sign-in.
namespace BenchSupport {

// Gives the program the home folder (and the data and settings folders inside it), so a run
// leaves the user's own alone; before the application object is made.
void useHome(const QString &home);
// The build folder the benchmark runs from (its executable lives one level below).
QString buildDir();

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 30000);

template <typename T> Result<T> await(const Future<T> &future) {
    waitUntil([&future] { return future.isFinished(); }, 30000);
    return future.isFinished() ? future.result() : Result<T>::failure(QStringLiteral("timed out"));
}

// Starts build/standin/norva_standin with `arguments`; yields its API port, 0 when it did not
// announce itself in time.
quint16 startStandin(QProcess &process, const QString &buildDir, const QStringList &arguments,
                     int timeoutMs = 15000);

// Points this process's service clients at the stand-in's API port, trusting the build's test CA.
void useStandin(quint16 apiPort);

// Signs the stand-in's demo account in through the API and stores its token.
bool signInDemo();

} // namespace BenchSupport
