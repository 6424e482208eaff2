/*
 * Declares a microphone recorder built on Qt's QAudioSource, with slots for incoming audio, state
 * changes and device changes, and a counter of successive checks that found no audio.
 */
#pragma once

#include "services/audio_recorder.h"

#include <QPointer>

class QAudioSource;
class QMediaDevices;
class ClockTimer;
class QIODevice;

// The platform recorder over Qt Multimedia.
class QtAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    explicit QtAudioRecorder(QObject *parent = nullptr);
    ~QtAudioRecorder() override;

    bool hasPermission() const override;
    Result<QList<AudioInputDevice>> listInputDevices() const override;
    Result<Unit> startStream(const RecordConfig &config) override;
    void stop() override;

    // Static, so RecordService can take its device snapshots for hot-plug logging without creating
    // a recorder.
    static QList<AudioInputDevice> inputDevices();

private:
    void onReadyRead();
    void onStateChanged();
    void onInputsChanged();
    void onDeviceCheck();

    static constexpr int kCheckMs = 1000;
    static constexpr int kQuietChecks = 3;

    QAudioSource *source_ = nullptr;
    // A QPointer, so it turns null by itself when the device object is destroyed.
    QPointer<QIODevice> input_;
    bool stopping_ = false;
    QMediaDevices *devices_ = nullptr;
    ClockTimer *deviceCheck_ = nullptr;
    AudioInputDevice inUse_;
    int quietChecks_ = 0; // checks in a row without audio
};
