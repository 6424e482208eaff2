/*
 * Records from a microphone through Qt and passes the samples on as pcm() signals. startStream()
 * opens the source and sets up three watches on it: the source's state, the list of input devices,
 * and a timer that notices silence on the stream. Whichever finds the capture over stops it and
 * emits failed(). The shared stopping_ flag is set before that signal, so the other watches do not
 * report the same end again.
 */
#include "services/qt_audio_recorder.h"

#include "core/utils/clock.h"
#include "services/audio_server_probe.h"
#include "services/microphone_permission.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace {

// The names sent with stateChanged(). The last return serves values outside the enumeration.
QString stateName(QAudio::State state) {
    switch (state) {
    case QAudio::ActiveState:
        return QStringLiteral("record");
    case QAudio::SuspendedState:
        return QStringLiteral("pause");
    case QAudio::StoppedState:
        return QStringLiteral("stop");
    case QAudio::IdleState:
        return QStringLiteral("idle");
    }
    return QStringLiteral("unknown");
}

// Empty when Qt gives no error; callers then put in a text of their own.
QString errorText(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("the microphone could not be opened");
    case QAudio::IOError:
        return QStringLiteral("the microphone stopped delivering audio");
    case QAudio::UnderrunError:
        return QStringLiteral("audio underrun");
    case QAudio::FatalError:
        return QStringLiteral("the audio system failed");
    case QAudio::NoError:
        break;
    }
    return {};
}

} // namespace

QtAudioRecorder::QtAudioRecorder(QObject *parent)
    : AudioRecorder(parent) {}

QtAudioRecorder::~QtAudioRecorder() {
    // Set first, so that the state change caused by stopping does not emit failed() from an object
    // being destroyed.
    stopping_ = true;
    if (source_)
        source_->stop();
}

bool QtAudioRecorder::hasPermission() const {
    return MicrophonePermission::granted();
}

QList<AudioInputDevice> QtAudioRecorder::inputDevices() {
    QList<AudioInputDevice> devices;
    // startStream() finds the chosen device by comparing this same UTF-8 form of the id, so both
    // conversions must stay alike.
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        devices.append({QString::fromUtf8(device.id()), device.description()});
    return devices;
}

Result<QList<AudioInputDevice>> QtAudioRecorder::listInputDevices() const {
    QList<AudioInputDevice> devices = inputDevices();
    // An empty list can mean that there is no microphone or that the audio server cannot be
    // reached. Only the second is an error; with a reachable server the empty list is returned as
    // a success.
    if (devices.isEmpty()) {
        const Result<Unit> server = AudioServerProbe::reachable();
        if (!server.ok())
            return fail(server.error());
    }
    return devices;
}

Result<Unit> QtAudioRecorder::startStream(const RecordConfig &config) {
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    // A chosen device that is no longer present is not an error: the loop finds no match and the
    // default input stays selected.
    if (config.device) {
        for (const QAudioDevice &candidate : QMediaDevices::audioInputs())
            if (QString::fromUtf8(candidate.id()) == config.device->id)
                device = candidate;
    }
    if (device.isNull())
        return fail(QStringLiteral("no microphone is available"));
    QAudioFormat format;
    format.setSampleRate(config.sampleRate);
    format.setChannelCount(config.numChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return fail(QStringLiteral("the microphone \"%1\" cannot record 16 kHz mono 16-bit audio")
                        .arg(device.description()));
    source_ = new QAudioSource(device, format, this);
    // Connected before start(), so that the first state change is reported too.
    connect(source_, &QAudioSource::stateChanged, this, &QtAudioRecorder::onStateChanged);
    input_ = source_->start();
    // A device may be returned although the source has an error, so both are checked. A null
    // device without an error gets the general text.
    if (!input_ || source_->error() != QAudio::NoError)
        return fail(errorText(source_->error()).isEmpty()
                        ? QStringLiteral("the microphone could not be opened")
                        : errorText(source_->error()));
    connect(input_, &QIODevice::readyRead, this, &QtAudioRecorder::onReadyRead);
    // The audio system does not end a capture whose device went away, and Qt 6.4 does not
    // always announce the change of the device list: the list is also checked every second.
    inUse_ = {QString::fromUtf8(device.id()), device.description()};
    devices_ = new QMediaDevices(this);
    connect(devices_, &QMediaDevices::audioInputsChanged, this, &QtAudioRecorder::onInputsChanged);
    deviceCheck_ = new ClockTimer(this);
    connect(deviceCheck_, &ClockTimer::timeout, this, &QtAudioRecorder::onDeviceCheck);
    // Counting starts afresh with the timer, so the stream has the full number of checks to
    // deliver its first samples.
    quietChecks_ = 0;
    deviceCheck_->start(kCheckMs);
    return Unit{};
}

void QtAudioRecorder::onReadyRead() {
    if (!input_)
        return;
    const QByteArray bytes = input_->readAll();
    // An empty read is no sign of life and leaves the quiet count running.
    if (bytes.isEmpty())
        return;
    quietChecks_ = 0;
    emit pcm(bytes);
}

// A live microphone delivers samples all the time, silence included. The audio system can end
// a recording without Qt noticing (on PulseAudio, Qt 6.4 only warns "Stream error: Entity
// killed"), so a capture that has delivered nothing for a few checks has ended.
void QtAudioRecorder::onDeviceCheck() {
    // A vanished device is looked for first, so that its failure names the device. That path sets
    // stopping_, and the test below then returns without a second report.
    onInputsChanged();
    if (stopping_ || ++quietChecks_ < kQuietChecks)
        return;
    stop();
    // The last samples can arrive just before a check, so the first quiet check may cover almost
    // no time. With a limit of 4, the fourth check proves only three full intervals without audio,
    // hence the subtraction.
    emit failed(QStringLiteral("the microphone delivered no audio for %1 ms")
                    .arg((kQuietChecks - 1) * kCheckMs));
}

void QtAudioRecorder::onStateChanged() {
    if (!source_)
        return;
    // Sent for a requested stop as well; only the failure below is held back by stopping_.
    emit stateChanged(stateName(source_->state()));
    if (source_->state() != QAudio::StoppedState || stopping_)
        return;
    // Stopped without being asked: the capture is over, whatever the reason.
    stopping_ = true;
    // The timer would otherwise go on checking a capture that has ended.
    if (deviceCheck_)
        deviceCheck_->stop();
    const QString why = errorText(source_->error());
    emit failed(why.isEmpty() ? QStringLiteral("the microphone stream ended") : why);
}

void QtAudioRecorder::onInputsChanged() {
    // After a stop the list no longer matters. The device is looked up on each call because the
    // timer also leads here, without any announced change.
    if (stopping_ || inputDevices().contains(inUse_))
        return;
    // Stops before the signal, so receivers of failed() find the capture already ended.
    stop();
    emit failed(QStringLiteral("the microphone \"%1\" was disconnected").arg(inUse_.label));
}

void QtAudioRecorder::stop() {
    // The flag comes before source_->stop(), because the state change that follows would otherwise
    // look like an unexpected end in onStateChanged(). The pointer checks allow a call before
    // startStream().
    stopping_ = true;
    if (deviceCheck_)
        deviceCheck_->stop();
    if (source_)
        source_->stop();
}
