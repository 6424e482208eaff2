#pragma once

#include "core/async/result.h"

#include <QList>
#include <QString>
#include <QStringList>

// One program to start: its path, its arguments and the folder it starts in (empty: ours).
struct ProcessStart {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// The platform's process services: starting a program detached from ours and ending our own
// program with an exit code. Everything that starts a downloaded installer goes through here,
// so tests install a recording launcher and never run what they downloaded.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    virtual Result<Unit> start(const ProcessStart &process) = 0;
    virtual void exitProgram(int exitCode) = 0;

    static ProcessLauncher &instance();
    // Installs a launcher for the whole program (not owned); nullptr returns to the system's.
    static void setInstance(ProcessLauncher *launcher);
    // At start-up: NORVA_LAUNCH_RECORD_FILE, when set, makes the program record what it would
    // start or end in that file instead (the window tests of the real program).
    static void installFromEnvironment();
};

// Starts programs for real and ends the application's event loop.
class SystemProcessLauncher : public ProcessLauncher {
public:
    Result<Unit> start(const ProcessStart &process) override;
    void exitProgram(int exitCode) override;
};

// Starts nothing: remembers each request and, when given a file, appends one JSON line per
// request to it ({"start": program, "arguments": [...], "workingDirectory": ...} or
// {"exit": code}).
class RecordingProcessLauncher : public ProcessLauncher {
public:
    explicit RecordingProcessLauncher(QString recordFile = {});

    Result<Unit> start(const ProcessStart &process) override;
    void exitProgram(int exitCode) override;

    QList<ProcessStart> starts() const { return starts_; }
    QList<int> exits() const { return exits_; }
    // Makes the next starts fail with this text (empty: succeed).
    void setStartFailure(const QString &error) { startFailure_ = error; }

private:
    void append(const QByteArray &line) const;

    QString recordFile_;
    QList<ProcessStart> starts_;
    QList<int> exits_;
    QString startFailure_;
};
