/*
 * Runs one microphone capture at a time and hands its audio out as a RecordStream. A start drops
 * the earlier capture, makes a recorder through the factory, picks the input device and wires the
 * recorder's pcm and failed signals to a new stream. Stop and dispose both end in dropRecorder(),
 * which ends the stream before releasing it. A separate subscription logs newly plugged input
 * devices between a start and the next dispose.
 */
#include "services/record_service.h"

#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"
#include "services/qt_audio_recorder.h"

#include <QMediaDevices>

#include <exception>

RecordService &RecordService::instance() {
    static RecordService *service = new RecordService;
    return *service;
}

RecordService::RecordService()
    : factory_([] { return new QtAudioRecorder; }) {}

// Affects recorders made from now on; a capture already running keeps the one it has.
void RecordService::setRecorderFactory(RecorderFactory factory) {
    factory_ = std::move(factory);
}

Result<QList<AudioInputDevice>> RecordService::listInputDevices() {
    // A temporary recorder answers the query and is deleted on return, so listing devices leaves a
    // running capture alone.
    std::unique_ptr<AudioRecorder> recorder(factory_());
    return recorder->listInputDevices();
}

// end() comes before deleteLater() so that listeners learn the stream is over while it still
// exists. Deletion is deferred because this may run inside a signal of the very objects being
// dropped.
void RecordService::dropRecorder() {
    if (stream_) {
        stream_->end();
        stream_->deleteLater();
    }
    stream_ = nullptr;
    if (recorder_)
        recorder_->deleteLater();
    recorder_ = nullptr;
}

Future<RecordStream *> RecordService::startStreamRecorder() {
    dropRecorder();
    recorder_ = factory_();
    recorder_->setParent(this);
    // The old recorder lives on until the event loop deletes it; without this its late state
    // changes would still be logged.
    disconnect(stateSubscription_);
    stateSubscription_ =
        connect(recorder_, &AudioRecorder::stateChanged, this, [](const QString &state) {
            LogUtils::f(QStringLiteral("当前麦克风状态：") + state);
        });
    Future<RecordStream *> started;
    QPointer<AudioRecorder> recorder = recorder_;
    initAudioSession().then(this, [this, recorder, started](const Result<Unit> &) {
        // Another start, or a dispose, may have replaced or removed the recorder before this
        // continuation runs. The outdated request then yields nullptr instead of opening a second
        // capture.
        if (!recorder || recorder != recorder_) {
            started.complete(static_cast<RecordStream *>(nullptr));
            return;
        }
        RecordConfig config;
        config.device = chooseDevice(*recorder);
        auto *stream = new RecordStream(this);
        // Connected before startStream() so that the first chunks and an early failure are not
        // missed.
        connect(recorder, &AudioRecorder::pcm, stream, &RecordStream::push);
        connect(recorder, &AudioRecorder::failed, stream, [stream](const QString &error) {
            LogUtils::e(QStringLiteral("[RecordService] 录音中断: ") + error);
            stream->end(error);
        });
        LogUtils::i(config.device ? QStringLiteral("开始流 device=%1(%2)")
                                        .arg(config.device->label, config.device->id)
                                  : QStringLiteral("开始流 device=default"));
        const Result<Unit> opened = recorder->startStream(config);
        if (!opened.ok()) {
            LogUtils::e(QStringLiteral("音频流获取出错") + opened.error());
            stream->deleteLater();
            started.complete(static_cast<RecordStream *>(nullptr));
            return;
        }
        // Published only after a successful open, so currentStream() does not show a stream whose
        // microphone failed to open.
        stream_ = stream;
        started.complete(stream);
    });
    return started;
}

// An empty result means the system default. It is returned when no id is stored, permission is
// lacking, the listing fails, the id is not listed or an exception is thrown, so a bad setting
// does not prevent recording.
std::optional<AudioInputDevice> RecordService::chooseDevice(AudioRecorder &recorder) {
    try {
        const QString stored =
            SystemAbility::getLocalStorage<QString>(QStringLiteral("shell_input_device_id"))
                .value_or(QString());
        if (stored.isEmpty() || !recorder.hasPermission())
            return std::nullopt;
        const Result<QList<AudioInputDevice>> listed = recorder.listInputDevices();
        if (!listed.ok()) {
            LogUtils::w(
                QStringLiteral("[RecordService] 读取/匹配麦克风设备失败，使用系统默认: %1\n%2")
                    .arg(listed.error(), QStringLiteral("RecordService::chooseDevice")));
            return std::nullopt;
        }
        for (const AudioInputDevice &device : listed.value())
            if (device.id == stored)
                return device;
        LogUtils::w(
            QStringLiteral("[RecordService] 设置中保存的麦克风 id 不在当前列表，使用系统默认: ") +
            stored);
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[RecordService] 读取/匹配麦克风设备失败，使用系统默认: %1\n%2")
                        .arg(QString::fromLocal8Bit(e.what()),
                             QStringLiteral("RecordService::chooseDevice")));
    }
    return std::nullopt;
}

// Desktop systems have no audio session to configure; what remains is watching for new input
// devices, which the log records.
Future<Unit> RecordService::initAudioSession() {
    disconnect(devicesSubscription_);
    // The baseline for later comparison: with A and B known, a change to A, B and C logs only C.
    // The list is replaced at each change, so a device removed and plugged in again counts as new.
    knownDevices_ = QtAudioRecorder::inputDevices();
    if (!mediaDevices_)
        mediaDevices_ = new QMediaDevices(this);
    devicesSubscription_ = connect(mediaDevices_, &QMediaDevices::audioInputsChanged, this, [this] {
        const QList<AudioInputDevice> now = QtAudioRecorder::inputDevices();
        QStringList added;
        for (const AudioInputDevice &device : now)
            if (!knownDevices_.contains(device))
                added << QStringLiteral("%1(%2)").arg(device.label, device.id);
        knownDevices_ = now;
        if (!added.isEmpty())
            LogUtils::i(QStringLiteral("发现新设备：") + added.join(QStringLiteral(", ")));
    });
    return Future<Unit>::ready(Unit{});
}

Future<Unit> RecordService::stopRecorder() {
    if (recorder_)
        recorder_->stop();
    // A stream capture has no stop result of its own.
    LogUtils::i(QStringLiteral("结束录音null"));
    return disposeRecorder();
}

Future<Unit> RecordService::disposeRecorder() {
    // The QMediaDevices object is kept for the next start; only its subscription is cut.
    dropRecorder();
    disconnect(devicesSubscription_);
    LogUtils::i(QStringLiteral("关闭录音"));
    return Future<Unit>::ready(Unit{});
}
