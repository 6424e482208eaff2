#pragma once

#include "core/async/future.h"
#include "services/sherpa_asr_event.h"
#include "services/sherpa_asr_messages.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QVariantMap>

#include <optional>

class ClockTimer;

struct SherpaAsrIsolateOptions {
    QString program;            // the worker program; empty: SherpaAsrIsolate::workerProgram()
    int startTimeoutMs = 30000; // a worker that has not reported ready by then is an error
    int stopWaitMs = 8000;      // wait for the worker's "closed" before it is killed
};

// The UI side of one recogniser worker. The worker is a process of its own that shares nothing
// with the UI and talks only by messages, so a model that makes the speech library throw,
// exit or crash ends the worker, never the program; the failure arrives as an error text.
// Nothing here blocks the event loop: every answer comes back as a signal or a Future.
//
// Events are delivered between start() and the end of stop() (the event stream's life):
// asrEvent() for partial and endpoint texts, asrError() with the worker's error texts, and
// eventsClosed() once when the stream ends. A worker that ends on its own after it was ready
// (it crashed, was killed, or sent something unreadable) hears nothing more: its error text
// comes as asrError() and then once as workerLost().
class SherpaAsrIsolate : public QObject {
    Q_OBJECT
public:
    explicit SherpaAsrIsolate(QObject *parent = nullptr, SherpaAsrIsolateOptions options = {});
    ~SherpaAsrIsolate() override;

    // Completes when the worker answered "ready"; fails with the worker's error text, with a
    // "phase=init" text when the worker could not be started, ended, or did not answer in time.
    Future<Unit> start(const QJsonObject &config);
    // Sends one chunk of 16 kHz mono 16-bit PCM; dropped while the worker's address is unknown.
    void sendPcm(const QByteArray &bytes);
    // Ends the worker: "close", at most stopWaitMs for its "closed", then it is killed. Never
    // fails.
    Future<Unit> stop();

    bool eventsOpen() const { return eventsOpen_; }
    qint64 workerProcessId() const;

    // Where the worker program is looked for: beside the application library, then beside the
    // executable and in its "data" folder. The application entry may name it.
    static QString workerProgram();
    static void setWorkerProgram(const QString &path);

Q_SIGNALS:
    void asrEvent(const SherpaAsrEvent &event);
    void asrError(const QString &error);
    void workerLost(const QString &error);
    void eventsClosed();

private:
    void onOutput();
    void onErrorOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onProcessError(QProcess::ProcessError error);
    void handle(const QVariant &message);
    void post(const QVariantList &message);
    void failStart(const QString &error);
    void loseWorker(const QString &how);
    void finishStop();
    void forgetWorker();
    void closeEvents();
    QString initError(const QString &error) const;

    SherpaAsrIsolateOptions options_;
    QProcess *worker_ = nullptr;
    QString address_;
    SherpaAsrMessages::Reader reader_;
    QByteArray errorLine_;
    QVariantMap config_;
    std::optional<Future<Unit>> readyWaiter_;
    std::optional<Future<Unit>> stopWaiter_;
    ClockTimer *startTimer_ = nullptr;
    ClockTimer *stopTimer_ = nullptr;
    bool eventsOpen_ = false;
    bool stopping_ = false;
    qsizetype lastPcmBytes_ = 0;
};
