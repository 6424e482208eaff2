// The microphone of a voice search: the dictation service hears it, the recogniser does not.
#include "features/phrases_page/board/board_view_model.h"

#include "core/utils/log_utils.h"
#include "core/utils/toast_layer.h"
#include "services/record_service.h"

// Completes with true once a stream is open and connected, and with false if the board is closed,
// the microphone fails or a stop came first.
Future<bool> BoardViewModel::startVoiceSearchCapture() {
    if (closed_)
        return Future<bool>::ready(false);
    // A stream is open already, so no second one is requested and no second subscription is made.
    if (_micStream || voiceStream_)
        return Future<bool>::ready(true);
    // Start and stop both raise the number, which lets the callback see that it is outdated: a
    // start takes 1, a stop raises it to 2, and the stream that then opens finds 1 != 2 and is let
    // go.
    const int session = ++voiceSession_;
    Future<bool> started;
    RecordService::instance().startStreamRecorder().then(
        this, [this, session, started](const Result<RecordStream *> &stream) {
            RecordStream *opened = stream.ok() ? stream.value() : nullptr;
            if (session != voiceSession_ || closed_) {
                // Stopped while the microphone was opening: let go of what just opened.
                if (opened && RecordService::instance().currentStream() == opened)
                    RecordService::instance().stopRecorder().then(
                        &RecordService::instance(),
                        [](const Result<Unit> &) { RecordService::instance().disposeRecorder(); });
                started.complete(false);
                return;
            }
            if (!opened) {
                LogUtils::e(QStringLiteral("[语音搜索] 无法打开麦克风 ") +
                            (stream.ok() ? QString() : stream.error()));
                ToastLayer::instance().showText(QStringLiteral("无法打开麦克风"));
                started.complete(false);
                return;
            }
            voiceStream_ = opened;
            voiceSubscription_ =
                connect(opened, &RecordStream::data, this, [this](const QByteArray &chunk) {
                    // Chunks that come while no search is running are dropped, not kept for later.
                    if (isVoiceSearching_ && !closed_)
                        sendDictationAudio(chunk);
                });
            started.complete(true);
        });
    return started;
}

Future<Unit> BoardViewModel::stopVoiceSearchCapture() {
    // Cancels a start that is still opening. voiceStream_ is null in that case, so this returns at
    // once and the start's callback closes the microphone.
    ++voiceSession_;
    disconnect(voiceSubscription_);
    // The field is emptied before the slow stop, so a second call finds nothing left to stop.
    RecordStream *stream = std::exchange(voiceStream_, nullptr);
    RecordService &recorder = RecordService::instance();
    // The recorder is shared: if it has moved on to another stream, that one is left running.
    if (!stream || recorder.currentStream() != stream)
        return Future<Unit>::ready(Unit{});
    Future<Unit> stopped;
    // The shared recorder outlives every board, so the stop finishes even when this board goes.
    recorder.stopRecorder().then(&recorder, [stopped](const Result<Unit> &) {
        // Disposing waits for the stop. The results of both are ignored, so a failure in either
        // still completes the future.
        RecordService::instance().disposeRecorder().then(
            &RecordService::instance(),
            [stopped](const Result<Unit> &) { stopped.complete(Unit{}); });
    });
    return stopped;
}
