#pragma once

#include "services/audio_recorder.h"

// The test's microphone behind the recorder interface: it records nothing by itself; a test
// emits the chunks it wants heard.
class TestAudioSource : public AudioRecorder {
public:
    bool running = false;
    bool hasPermission() const override { return true; }
    Result<QList<AudioInputDevice>> listInputDevices() const override {
        return QList<AudioInputDevice>();
    }
    Result<Unit> startStream(const RecordConfig &) override {
        running = true;
        return Unit{};
    }
    void stop() override { running = false; }
};
