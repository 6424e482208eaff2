#pragma once

#include "core/async/future.h"
#include "services/audio_recorder.h"
#include "services/record_stream.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QMediaDevices;

// Opens the microphone as a live stream of raw PCM for speech following and voice search,
// from the input device chosen in the settings ("shell_input_device_id"), falling back to the
// system's default input. Writes no audio anywhere.
class RecordService : public QObject {
    Q_OBJECT
public:
    using RecorderFactory = std::function<AudioRecorder *()>;

    static RecordService &instance();

    // Yields the PCM stream, or none (nullptr) when the microphone cannot be opened; the
    // stream lives until the next start, stop or dispose.
    Future<RecordStream *> startStreamRecorder();
    Future<Unit> stopRecorder();
    Future<Unit> disposeRecorder();
    Future<Unit> initAudioSession();

    // The input devices for the settings dialog.
    Result<QList<AudioInputDevice>> listInputDevices();

    // A recorder of its own for a capture apart from the board's (the settings' preview).
    AudioRecorder *createRecorder() { return factory_(); }

    // Which recorder a capture uses: the platform's, or a source of the tests' own.
    void setRecorderFactory(RecorderFactory factory);
    AudioRecorder *currentRecorder() const { return recorder_; }
    RecordStream *currentStream() const { return stream_; }

private:
    RecordService();
    std::optional<AudioInputDevice> chooseDevice(AudioRecorder &recorder);
    void dropRecorder();

    RecorderFactory factory_;
    QPointer<AudioRecorder> recorder_;
    QPointer<RecordStream> stream_;
    QMetaObject::Connection stateSubscription_;
    QMetaObject::Connection devicesSubscription_;
    QMediaDevices *mediaDevices_ = nullptr;
    QList<AudioInputDevice> knownDevices_;
};
