/*
 * Runs a speech recogniser as a child process and exchanges messages with it over its standard
 * streams. The worker first sends a string, gets init with the configuration in return and then
 * reports ready; handle() turns its later messages into signals. address_ is empty until that
 * first string, readyWaiter_ settles the start and stopWaiter_ the stop. An object serves a single
 * start(), and once eventsClosed is out, no further recognition events follow.
 */
#include "services/sherpa_asr_isolate.h"

#include "core/utils/clock.h"
#include "core/utils/log_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

// One path shared by all instances; while it is empty, workerProgram() searches the folders.
QString &configuredWorkerProgram() {
    static QString path;
    return path;
}

void logAt(const QString &level, const QString &text) {
    if (level == QLatin1String("E"))
        LogUtils::e(text);
    else if (level == QLatin1String("W"))
        LogUtils::w(text);
    else if (level == QLatin1String("I"))
        LogUtils::i(text);
    else
        LogUtils::d(text);
}

} // namespace

SherpaAsrIsolate::SherpaAsrIsolate(QObject *parent, SherpaAsrIsolateOptions options)
    : QObject(parent)
    , options_(std::move(options)) {
    qRegisterMetaType<SherpaAsrEvent>();
    // Looked up once, here, so a later setWorkerProgram() does not change an existing object.
    if (options_.program.isEmpty())
        options_.program = workerProgram();
    startTimer_ = new ClockTimer(this);
    startTimer_->setSingleShot(true);
    connect(startTimer_, &ClockTimer::timeout, this, [this] {
        failStart(
            initError(QStringLiteral("the recogniser worker did not report ready within %1 ms")
                          .arg(options_.startTimeoutMs)));
    });
    stopTimer_ = new ClockTimer(this);
    stopTimer_->setSingleShot(true);
    // If the worker neither answers close nor exits in time, finishStop() kills it.
    connect(stopTimer_, &ClockTimer::timeout, this, &SherpaAsrIsolate::finishStop);
}

SherpaAsrIsolate::~SherpaAsrIsolate() {
    // Workers already told to die may not have been reaped yet; a killed process ends at once.
    for (QProcess *worker : findChildren<QProcess *>()) {
        // Disconnected first, so that onFinished() cannot run on an object being destroyed. The
        // search also finds workers that forgetWorker() let go, as they remain children of this
        // object.
        worker->disconnect(this);
        worker->kill();
        worker->waitForFinished(1000);
    }
}

// A configured path wins. Otherwise the first executable file counts, searched in the folder of
// the binary holding this code, then the application folder, then its data folder.
QString SherpaAsrIsolate::workerProgram() {
    if (!configuredWorkerProgram().isEmpty())
        return configuredWorkerProgram();
    QStringList folders;
    Dl_info info{};
    // dladdr() maps the address of this function to the file it was loaded from, which may be a
    // shared library outside the application folder.
    if (dladdr(reinterpret_cast<void *>(&SherpaAsrIsolate::workerProgram), &info) && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    folders << QCoreApplication::applicationDirPath()
            << QCoreApplication::applicationDirPath() + "/data";
    for (const QString &folder : folders) {
        const QString candidate = QDir(folder).filePath(QStringLiteral("norva_asr_worker"));
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    // Nothing was found, but a full path is still returned, so the error of the failed start can
    // name it.
    return QDir(folders.first()).filePath(QStringLiteral("norva_asr_worker"));
}

void SherpaAsrIsolate::setWorkerProgram(const QString &path) {
    configuredWorkerProgram() = path;
}

qint64 SherpaAsrIsolate::workerProcessId() const {
    return worker_ ? worker_->processId() : 0;
}

QString SherpaAsrIsolate::initError(const QString &error) const {
    return QStringLiteral("phase=init; error=%1; stack=SherpaAsrIsolate::start; config=%2")
        .arg(error, _truncateJson(config_));
}

Future<Unit> SherpaAsrIsolate::start(const QJsonObject &config) {
    Future<Unit> started;
    // readyWaiter_ stays set after a failure or a stop, so a second attempt needs a new object.
    if (worker_ || readyWaiter_) {
        started.complete(
            fail(QStringLiteral("phase=init; error=this recogniser worker was already started")));
        return started;
    }
    config_ = config.toVariantMap();
    eventsOpen_ = true;
    readyWaiter_ = Future<Unit>();
    // The caller's future completes only after the clean-up, so on failure the worker and the
    // events are already gone when the caller hears of it.
    readyWaiter_->then(this, [this, started](const Result<Unit> &result) {
        startTimer_->stop();
        if (!result.ok()) {
            forgetWorker();
            closeEvents();
        }
        started.complete(result);
    });

    worker_ = new QProcess(this);
    worker_->setProgram(options_.program);
    // Standard output carries the encoded messages; log text mixed into it would make them
    // unreadable.
    worker_->setProcessChannelMode(QProcess::SeparateChannels);
    connect(worker_, &QProcess::readyReadStandardOutput, this, &SherpaAsrIsolate::onOutput);
    connect(worker_, &QProcess::readyReadStandardError, this, &SherpaAsrIsolate::onErrorOutput);
    connect(worker_, &QProcess::finished, this, &SherpaAsrIsolate::onFinished);
    connect(worker_, &QProcess::errorOccurred, this, &SherpaAsrIsolate::onProcessError);
    LogUtils::i(QStringLiteral("[sherpa_asr] starting worker %1").arg(options_.program));
    // Started before the process, so that the limit includes launching it.
    startTimer_->start(options_.startTimeoutMs);
    worker_->start(QIODevice::ReadWrite);
    return started;
}

// The first outcome counts. The timer, an error message, an exit or unreadable output may each
// arrive here, and calls after the start is settled do nothing.
void SherpaAsrIsolate::failStart(const QString &error) {
    if (!readyWaiter_ || readyWaiter_->isFinished())
        return;
    LogUtils::e(QStringLiteral("[sherpa_asr] start failed: ") + error);
    readyWaiter_->complete(fail(error));
}

void SherpaAsrIsolate::post(const QVariantList &message) {
    if (worker_ && worker_->state() == QProcess::Running)
        worker_->write(SherpaAsrMessages::encode(message));
}

// Audio that comes before the worker's first string is dropped, not kept for later. The size of
// the last chunk goes into the message of loseWorker().
void SherpaAsrIsolate::sendPcm(const QByteArray &bytes) {
    if (address_.isEmpty())
        return;
    lastPcmBytes_ = bytes.size();
    post(QVariantList{QStringLiteral("pcm"), bytes});
}

void SherpaAsrIsolate::onOutput() {
    if (!worker_)
        return;
    reader_.append(worker_->readAllStandardOutput());
    // One read may bring part of a message or several, so all complete ones are taken and reader_
    // keeps the rest. A message may end the worker, hence worker_ is not used from here on.
    while (auto message = reader_.next())
        handle(*message);
    if (reader_.failed()) {
        const QString error = QStringLiteral("the recogniser worker sent an unreadable message");
        LogUtils::e(QStringLiteral("[sherpa_asr] ") + error);
        // Must be read before failStart(), which finishes readyWaiter_ and would make a failed
        // start look like a lost running worker.
        const bool wasReady = readyWaiter_ && readyWaiter_->isFinished() && !stopping_;
        failStart(initError(error));
        forgetWorker();
        if (wasReady)
            loseWorker(error);
    }
}

void SherpaAsrIsolate::onErrorOutput() {
    if (!worker_)
        return;
    errorLine_.append(worker_->readAllStandardError());
    qsizetype end;
    // Only whole lines are logged, each cut to 4000 bytes: "a\nb" logs a and keeps b until its
    // line feed arrives.
    while ((end = errorLine_.indexOf('\n')) >= 0) {
        const QByteArray line = errorLine_.left(end).trimmed();
        errorLine_.remove(0, end + 1);
        if (!line.isEmpty())
            LogUtils::d(QStringLiteral("[sherpa_asr] ") + QString::fromUtf8(line.left(4000)));
    }
}

void SherpaAsrIsolate::handle(const QVariant &message) {
    // Only the first string is taken as the address; init goes out in answer to it.
    if (address_.isEmpty() && message.typeId() == QMetaType::QString) {
        address_ = message.toString();
        post(QVariantList{QStringLiteral("init"), config_});
        return;
    }
    if (message.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList list = message.toList();
    // value() gives an empty variant for a missing element, so an empty list matches no tag and is
    // ignored.
    const QString tag = list.value(0).toString();
    if (tag == QLatin1String("ready")) {
        if (readyWaiter_ && !readyWaiter_->isFinished())
            readyWaiter_->complete(Unit{});
    } else if (tag == QLatin1String("partial") || tag == QLatin1String("endpoint")) {
        if (eventsOpen_)
            emit asrEvent({tag == QLatin1String("partial") ? SherpaAsrEventKind::partial
                                                           : SherpaAsrEventKind::endpoint,
                           list.value(1).toString()});
    } else if (tag == QLatin1String("error")) {
        const QString text = list.size() < 2 ? QStringLiteral("unknown") : list.at(1).toString();
        if (eventsOpen_)
            emit asrError(text);
        // While starting, an error message also fails the start; later this call has no effect.
        failStart(text);
    } else if (tag == QLatin1String("closed")) {
        // Without a stop() under way, the message is ignored.
        if (stopWaiter_)
            finishStop();
    } else if (tag == QLatin1String("log")) {
        logAt(list.value(1).toString(), list.value(2).toString());
    }
}

void SherpaAsrIsolate::onFinished(int exitCode, QProcess::ExitStatus status) {
    // Reads what the worker wrote just before it ended, so that a last error or closed message is
    // handled before the exit is judged.
    onOutput();
    const QString how =
        status == QProcess::CrashExit
            ? QStringLiteral("the recogniser worker crashed")
            : QStringLiteral("the recogniser worker ended with exit code %1").arg(exitCode);
    if (stopping_) {
        finishStop();
        return;
    }
    LogUtils::e(QStringLiteral("[sherpa_asr] ") + how);
    // From here on sendPcm() drops its audio.
    address_.clear();
    if (readyWaiter_ && !readyWaiter_->isFinished()) {
        failStart(initError(how));
        return;
    }
    loseWorker(how);
}

// Reports the loss of a worker that had been running; silent once the events are closed.
void SherpaAsrIsolate::loseWorker(const QString &how) {
    if (!eventsOpen_)
        return;
    const QString error =
        QStringLiteral("phase=decode; pcm_bytes=%1; error=%2; stack=SherpaAsrIsolate")
            .arg(lastPcmBytes_)
            .arg(how);
    emit asrError(error);
    // Asked again because a listener of asrError may have called stop(), which can close the
    // events.
    if (eventsOpen_)
        emit workerLost(error);
}

void SherpaAsrIsolate::onProcessError(QProcess::ProcessError error) {
    // QProcess emits no finished signal when the program cannot be started; after a crash it does,
    // and onFinished() takes over.
    if (error != QProcess::FailedToStart)
        return;
    const QString why = QStringLiteral("the recogniser worker \"%1\" could not be started: %2")
                            .arg(options_.program, worker_ ? worker_->errorString() : QString());
    LogUtils::e(QStringLiteral("[sherpa_asr] ") + why);
    failStart(initError(why));
}

Future<Unit> SherpaAsrIsolate::stop() {
    Future<Unit> stopped;
    // A repeated call joins the stop already under way and completes with it.
    if (stopWaiter_) {
        stopWaiter_->then(this, [stopped](const Result<Unit> &) { stopped.complete(Unit{}); });
        return stopped;
    }
    stopWaiter_ = Future<Unit>();
    stopWaiter_->then(this, [stopped](const Result<Unit> &) { stopped.complete(Unit{}); });
    stopping_ = true;
    if (!worker_ || worker_->state() == QProcess::NotRunning) {
        finishStop();
        return stopped;
    }
    // A worker that has not sent its first string gets no close message; the timer or its exit
    // ends the wait.
    if (!address_.isEmpty())
        post(QVariantList{QStringLiteral("close")});
    stopTimer_->start(options_.stopWaitMs);
    return stopped;
}

// Reached through the closed message, the worker's exit, the timer or directly from stop(). The
// guard on stopWaiter_ lets it run more than once.
void SherpaAsrIsolate::finishStop() {
    stopTimer_->stop();
    forgetWorker();
    closeEvents();
    if (stopWaiter_ && !stopWaiter_->isFinished())
        stopWaiter_->complete(Unit{});
}

// Lets the worker go without waiting for it. Since its signals to this object are cut before the
// kill, onFinished() does not run for it.
void SherpaAsrIsolate::forgetWorker() {
    address_.clear();
    if (!worker_)
        return;
    QProcess *worker = worker_;
    worker_ = nullptr;
    worker->disconnect(this);
    if (worker->state() == QProcess::NotRunning) {
        worker->deleteLater();
        return;
    }
    // A QProcess must not be deleted while its program runs, so the object goes when the kill has
    // taken effect.
    connect(worker, &QProcess::finished, worker, &QObject::deleteLater);
    worker->kill();
}

void SherpaAsrIsolate::closeEvents() {
    if (!eventsOpen_)
        return;
    // Cleared before the signal, so a listener that calls stop() does not cause a second
    // eventsClosed.
    eventsOpen_ = false;
    emit eventsClosed();
}
