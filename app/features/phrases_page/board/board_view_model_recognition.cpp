// Start and stop of local recognition: the recogniser worker with its three attempts, the
// microphone, and where each audio chunk goes.
#include "features/phrases_page/board/board_view_model.h"

#include "core/json/ordered_json.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/toast_layer.h"
#include "services/record_service.h"
#include "services/service_socket_xun_fei.h"
#include "services/sherpa_asr_isolate.h"
#include "services/sherpa_service.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The wait grows with the attempt number: 250 ms after the first failure, 500 ms after the second.
constexpr int kRetryStepMs = 250;

} // namespace

// Opens speech following in stages: configuration, model files, recogniser worker, microphone. The
// future gives true once the microphone is attached, and false or an error when a stage fails or
// another open or closeAI overtakes it.
Future<bool> BoardViewModel::initRecordSound() {
    if (closed_)
        return Future<bool>::ready(false);
    _aiClosed = false;
    speechFailure_ = SpeechFailure::none;
    // Each open and each closeAI raises aiSession_. Callbacks keep the number they started with
    // and give up when it no longer matches, which stops late answers from touching a newer
    // session.
    const int session = ++aiSession_;
    // A caller still waiting for an earlier open gets false here, as its callbacks are now stale
    // and would not answer it.
    if (pendingOpen_)
        pendingOpen_->complete(false);
    pendingOpen_ = Future<bool>();
    // finishOpen and closeAI empty pendingOpen_, so the caller gets its own handle on the same
    // future.
    Future<bool> opened = *pendingOpen_;
    SherpaService::instance().getDefaultRecognizerConfigJson().then(
        this, [this, session](const Result<QJsonObject> &config) {
            if (session != aiSession_)
                return;
            if (!config.ok()) {
                LogUtils::e(QStringLiteral("[ASR init] 获取识别配置失败 %1").arg(config.error()));
                // Completed here rather than through finishOpen, which can pass on a plain bool
                // but not the error text.
                const Future<bool> open = *pendingOpen_;
                pendingOpen_.reset();
                open.complete(Result<bool>::failure(config.error()));
                return;
            }
            const QStringList missing = SherpaService::missingModelFiles(config.value());
            if (!missing.isEmpty()) {
                LogUtils::e(QStringLiteral("[ASR init] 模型文件缺失: %1")
                                .arg(missing.join(QStringLiteral(", "))));
                // The message names the folder of the first missing file, in the platform's own
                // path style.
                const QString folder =
                    QDir::toNativeSeparators(QFileInfo(missing.first()).absolutePath());
                reportFailure(SpeechFailure::modelMissing,
                              QStringLiteral("未找到语音识别模型文件，请将模型放到：") + folder);
                finishOpen(session, false);
                return;
            }
            const QString summary = _summarizeAsrConfig(config.value());
            LogUtils::i(QStringLiteral("[ASR init] begin; maxAttempts=%1; config=%2")
                            .arg(kAsrAttempts)
                            .arg(summary));
            startAttempt(config.value(), summary, 1, session);
        });
    return opened;
}

// Answers the waiting caller once at most: a stale session or an already emptied pendingOpen_
// makes it do nothing.
void BoardViewModel::finishOpen(int session, bool running) {
    if (session != aiSession_ || !pendingOpen_)
        return;
    // The member is emptied before the future completes, so a listener that opens again at once
    // does not have its new pending future removed.
    const Future<bool> open = *pendingOpen_;
    pendingOpen_.reset();
    open.complete(running);
}

// The reason is stored before the signal goes out, so slots can already read speechFailure_.
void BoardViewModel::reportFailure(SpeechFailure failure, const QString &message) {
    speechFailure_ = failure;
    ToastLayer::instance().showText(message);
    emit speechFollowingFailed(failure);
}

// A failure of something that was running: the first one of a session is told, and takes the
// rest down with it; whatever else fails on the way belongs to the stopped session.
void BoardViewModel::stopAfterFailure(int session, SpeechFailure failure, const QString &logLine,
                                      const QString &message) {
    if (closed_ || _aiClosed || session != aiSession_)
        return;
    LogUtils::e(logLine);
    // Told before closeAI runs, because closeAI completes a pending open; a caller that gets false
    // then finds the reason already set.
    reportFailure(failure, message);
    closeAI();
}

// Starts one worker and hands it to attachWorker on success. On failure the worker is stopped and
// deleted, and the method calls itself after a growing wait until kAsrAttempts is reached.
void BoardViewModel::startAttempt(const QJsonObject &config, const QString &summary, int attempt,
                                  int session) {
    auto *asr = new SherpaAsrIsolate(this);
    // Stored before the start has finished, so closeAI can also stop a worker that is still
    // starting.
    _asr = asr;
    // The monotonic clock keeps the measured cost right when the system time is changed meanwhile.
    const qint64 startedMs = Clock::instance().monotonicMs();
    asr->start(config).then(this, [=, this](const Result<Unit> &started) {
        if (session != aiSession_)
            return; // closeAI has stopped this worker already
        const qint64 costMs = Clock::instance().monotonicMs() - startedMs;
        if (started.ok()) {
            LogUtils::i(QStringLiteral("[ASR init] isolate ready; attempt=%1; costMs=%2")
                            .arg(attempt)
                            .arg(costMs));
            attachWorker(asr, session);
            return;
        }
        LogUtils::e(
            QStringLiteral("[ASR init] isolate failed; attempt=%1/%2; costMs=%3; error=%4; "
                           "stack=%5; config=%6")
                .arg(attempt)
                .arg(kAsrAttempts)
                .arg(costMs)
                .arg(started.error(), QStringLiteral("BoardViewModel::startAttempt"), summary));
        // Cleared only while it still points to this worker, so that a successor is not lost.
        if (_asr == asr)
            _asr = nullptr;
        // The failed worker has to come to its stop before it is deleted and before the next one
        // starts. The session is compared again afterwards, as closeAI may have run during the
        // stop.
        asr->stop().then(this, [=, this](const Result<Unit> &) {
            asr->deleteLater();
            if (session != aiSession_)
                return;
            if (attempt < kAsrAttempts) {
                // The board can be closed or reopened during the wait; the session check then
                // drops the remaining attempts.
                Clock::delay(attempt * kRetryStepMs, this)
                    .then(this, [=, this](const Result<Unit> &) {
                        if (session == aiSession_)
                            startAttempt(config, summary, attempt + 1, session);
                    });
                return;
            }
            LogUtils::e(
                QStringLiteral("[ASR init] final failed; error=%1; stack=%2; config=%3")
                    .arg(started.error(), QStringLiteral("BoardViewModel::startAttempt"), summary));
            reportFailure(SpeechFailure::recogniserStartFailed,
                          QStringLiteral("语音识别初始化失败，请重试"));
            finishOpen(session, false);
        });
    });
}

// Connects the worker's signals first and opens the microphone second, so no recognised text is
// missed. A single recognition error is just logged and following goes on; a lost worker ends the
// session.
void BoardViewModel::attachWorker(SherpaAsrIsolate *asr, int session) {
    _asrSubscription = {
        connect(asr, &SherpaAsrIsolate::asrEvent, this, &BoardViewModel::onAsrEvent),
        connect(asr, &SherpaAsrIsolate::asrError, this,
                [](const QString &error) {
                    LogUtils::e(QStringLiteral("Sherpa ASR isolate 识别异常: %1 %2")
                                    .arg(error, QStringLiteral("asrError")));
                }),
        connect(asr, &SherpaAsrIsolate::workerLost, this,
                [this, session](const QString &error) {
                    stopAfterFailure(session, SpeechFailure::recogniserLost,
                                     QStringLiteral("[ASR] 识别进程意外结束，停止跟读: ") + error,
                                     QStringLiteral("语音识别意外中断，跟读已停止，请重新打开"));
                }),
    };
    LogUtils::i(QStringLiteral("[ASR init] event subscription attached"));
    RecordService &recorder = RecordService::instance();
    recorder.startStreamRecorder().then(this, [this,
                                               session](const Result<RecordStream *> &stream) {
        // A failed start and an empty stream are treated alike. The recorder is shared, so a stale
        // session stops it only if its current stream is still the one opened here; a newer
        // session may already be recording.
        RecordStream *opened = stream.ok() ? stream.value() : nullptr;
        if (session != aiSession_) {
            // Stopped while the microphone was opening: let go of what just opened.
            if (opened && RecordService::instance().currentStream() == opened)
                RecordService::instance().stopRecorder().then(
                    &RecordService::instance(),
                    [](const Result<Unit> &) { RecordService::instance().disposeRecorder(); });
            return;
        }
        // No finishOpen is needed here: closeAI completes the pending future with false and also
        // stops the worker that was started.
        if (!opened) {
            reportFailure(SpeechFailure::microphoneUnavailable, QStringLiteral("无法打开麦克风"));
            closeAI();
            return;
        }
        // The microphone is wired up before the caller hears true, so audio is already being
        // routed by then.
        attachMicrophone(opened);
        LogUtils::i(QStringLiteral("[ASR init] recorder stream attached"));
        finishOpen(session, true);
    });
}

// Remembers the current session with the error handler, so an error from an earlier stream cannot
// stop a later session. The connections are kept for closeAI to cut.
void BoardViewModel::attachMicrophone(RecordStream *stream) {
    const int session = aiSession_;
    _micStream = stream;
    // A stream ends without an error only when the program stops the capture itself.
    _micSubscription = {
        connect(stream, &RecordStream::data, this, &BoardViewModel::routeAudio),
        connect(stream, &RecordStream::error, this,
                [this, session](const QString &error) {
                    stopAfterFailure(session, SpeechFailure::microphoneLost,
                                     QStringLiteral("[ASR] 麦克风录音中断，停止跟读: ") + error,
                                     QStringLiteral("麦克风已断开，跟读已停止"));
                }),
    };
}

// An event still delivered after closeAI is dropped instead of moving the text.
void BoardViewModel::onAsrEvent(const SherpaAsrEvent &event) {
    if (!_aiClosed)
        onSpeechResult(event.text);
}

// One microphone serves two listeners. While voice search is on, its service gets the audio and
// the local recogniser gets none, so dictated words do not move the board.
void BoardViewModel::routeAudio(const QByteArray &chunk) {
    if (closed_ || _aiClosed)
        return;
    if (isVoiceSearching_)
        return sendDictationAudio(chunk);
    if (_asr)
        _asr->sendPcm(chunk);
}

// Stops following and returns a future for the complete shutdown. The state is reset at once,
// while the worker, the recorder stop and its disposal follow one after another.
Future<Unit> BoardViewModel::closeAI() {
    // Flag and session change before any stopping begins, so callbacks arriving during the
    // shutdown already count as stale.
    _aiClosed = true;
    ++aiSession_;
    if (pendingOpen_) {
        const Future<bool> open = *pendingOpen_;
        pendingOpen_.reset();
        open.complete(false);
    }
    for (const QMetaObject::Connection &connection : std::as_const(_micSubscription))
        disconnect(connection);
    _micSubscription.clear();
    _micStream = nullptr;
    for (const QMetaObject::Connection &connection : std::as_const(_asrSubscription))
        disconnect(connection);
    _asrSubscription.clear();
    // The shared recorder outlives every board, so the stop finishes even when this board goes.
    QObject *keeper = &RecordService::instance();
    // The member is cleared at once, so routeAudio finds no worker to send to while this one is
    // stopping.
    SherpaAsrIsolate *asr = _asr;
    _asr = nullptr;
    Future<Unit> workerStopped = Future<Unit>::ready(Unit{});
    if (asr) {
        // Without a parent the worker survives the board's destruction; it is deleted after its
        // stop has finished.
        asr->setParent(nullptr);
        workerStopped = asr->stop();
    }
    Future<Unit> stopped;
    // The callbacks run on the recorder's context and may outlive the board, so the board is
    // reached through a guarded pointer.
    QPointer<BoardViewModel> self(this);
    workerStopped.then(keeper, [asr, stopped, keeper](const Result<Unit> &) {
        if (asr)
            asr->deleteLater();
        RecordService::instance().stopRecorder().then(
            keeper, [stopped, keeper](const Result<Unit> &) {
                RecordService::instance().disposeRecorder().then(
                    keeper, [stopped](const Result<Unit> &) { stopped.complete(Unit{}); });
            });
    });
    // Done once this stop and any earlier one still under way have finished.
    Future<Unit> closed;
    // Chains this stop behind the previous one. If closeAI runs twice in a row, the second future
    // completes after both stops, even when the second had no worker and was quick.
    aiStopped_.then(keeper, [stopped, closed, self, keeper](const Result<Unit> &) {
        stopped.then(keeper, [closed, self](const Result<Unit> &) {
            if (self && !self->closed_)
                emit self->changed();
            closed.complete(Unit{});
        });
    });
    aiStopped_ = closed;
    return closed;
}

// Wraps one audio chunk into a JSON frame for the dictation service. The chunk has to be raw
// 16-bit PCM at 16 kHz, as the format field declares. Base64 makes it a third larger: 3200 bytes
// become 4268 characters.
void BoardViewModel::sendDictationAudio(const QByteArray &chunk) {
    OrderedJsonObject data;
    data.insert(QStringLiteral("status"), 1);
    data.insert(QStringLiteral("format"), QStringLiteral("audio/L16;rate=16000"));
    data.insert(QStringLiteral("encoding"), QStringLiteral("raw"));
    data.insert(QStringLiteral("audio"), QString::fromLatin1(chunk.toBase64()));
    OrderedJsonObject frame;
    frame.insert(QStringLiteral("data"), data);
    ServiceSocketXunFei::instance().sendMessage(QString::fromUtf8(frame.toJson()));
}
