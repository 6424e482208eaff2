#pragma once

#include "core/async/result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

struct AudioInputDevice {
    QString id;
    QString label;
    bool operator==(const AudioInputDevice &other) const = default;
};

struct RecordConfig {
    int bitRate = 128000;
    int sampleRate = 16000;
    int numChannels = 1;
    std::optional<AudioInputDevice> device; // none: the system's default input
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
};

// One capture from a microphone as raw 16-bit PCM. The platform recorder and the tests' own
// sources implement it; RecordService only talks to this interface.
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool hasPermission() const = 0;
    // A failure means the audio system could not say which devices there are.
    virtual Result<QList<AudioInputDevice>> listInputDevices() const = 0;
    // Starts delivering chunks through pcm(); a failure to open the device is the result.
    virtual Result<Unit> startStream(const RecordConfig &config) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void pcm(const QByteArray &bytes);
    void stateChanged(const QString &state);
    // The capture ended without being asked to (the device went away, a platform error).
    void failed(const QString &error);
};
