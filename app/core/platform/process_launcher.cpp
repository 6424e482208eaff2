/*
 * Starts other programs and ends this one through a replaceable launcher. instance() gives the
 * installed launcher, or the system one when none is set. installFromEnvironment() can put a
 * recorder in place, and has to run before the first request that should be recorded.
 */
#include "core/platform/process_launcher.h"

#include "core/utils/log_utils.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {
ProcessLauncher *installed = nullptr;

SystemProcessLauncher &systemLauncher() {
    static SystemProcessLauncher launcher;
    return launcher;
}
} // namespace

ProcessLauncher &ProcessLauncher::instance() {
    return installed ? *installed : systemLauncher();
}

void ProcessLauncher::setInstance(ProcessLauncher *launcher) {
    installed = launcher;
}

void ProcessLauncher::installFromEnvironment() {
    const QString file = qEnvironmentVariable("NORVA_LAUNCH_RECORD_FILE");
    if (file.isEmpty())
        return;
    // Static because setInstance() keeps only the pointer, which would dangle once a local
    // recorder went out of scope.
    static RecordingProcessLauncher recorder(file);
    LogUtils::i(QStringLiteral("[Launcher] 只记录不启动: %1").arg(file));
    setInstance(&recorder);
}

Result<Unit> SystemProcessLauncher::start(const ProcessStart &process) {
    QProcess starter;
    starter.setProgram(process.program);
    starter.setArguments(process.arguments);
    if (!process.workingDirectory.isEmpty())
        starter.setWorkingDirectory(process.workingDirectory);
    // The detached child outlives the local QProcess. The result says only whether it could be
    // started; how it ends later is not seen here.
    if (!starter.startDetached())
        return fail(QStringLiteral("无法启动 %1: %2").arg(process.program, starter.errorString()));
    return Unit{};
}

void SystemProcessLauncher::exitProgram(int exitCode) {
    // This asks the event loop to return with the code, so statements after the call still run.
    QCoreApplication::exit(exitCode);
}

RecordingProcessLauncher::RecordingProcessLauncher(QString recordFile)
    : recordFile_(std::move(recordFile)) {}

Result<Unit> RecordingProcessLauncher::start(const ProcessStart &process) {
    // The request is recorded before the failure test, so a start made to fail still shows in
    // starts() and in the file.
    starts_.append(process);
    append(
        QJsonDocument(QJsonObject{{QStringLiteral("start"), process.program},
                                  {QStringLiteral("arguments"),
                                   QJsonArray::fromStringList(process.arguments)},
                                  {QStringLiteral("workingDirectory"), process.workingDirectory}})
            .toJson(QJsonDocument::Compact));
    if (!startFailure_.isEmpty())
        return fail(startFailure_);
    return Unit{};
}

void RecordingProcessLauncher::exitProgram(int exitCode) {
    exits_.append(exitCode);
    append(QJsonDocument(QJsonObject{{QStringLiteral("exit"), exitCode}})
               .toJson(QJsonDocument::Compact));
}

void RecordingProcessLauncher::append(const QByteArray &line) const {
    if (recordFile_.isEmpty())
        return;
    QFile file(recordFile_);
    // The file is opened for each line and closed on return, so earlier lines are kept. A file
    // that cannot be opened is logged and does not change the result of start().
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly)) {
        LogUtils::e(QStringLiteral("[Launcher] 记录文件无法写入: %1").arg(recordFile_));
        return;
    }
    file.write(line + '\n');
}
