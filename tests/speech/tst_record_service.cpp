/*
 * Drives the RecordService singleton through its replaceable recorder factory and observes the
 * streams it hands out. Most tests install a fake recorder and emit its signals by hand, which
 * checks device choice, sample framing and failures without audio hardware. The last one puts the
 * platform recorder in its place and follows a tone from a private PulseAudio server through the
 * recogniser worker to the text matcher. As the service outlives each test, cleanup disposes its
 * recorder, and a test that captures sets its own factory first.
 */
#include "core/utils/system_ability.h"
#include "services/prompter_text_algorithm.h"
#include "services/qt_audio_recorder.h"
#include "services/record_service.h"
#include "services/sherpa_asr_isolate.h"
#include "speech_test_support.h"
#include "test_support.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {

// A microphone of the test's own behind the recorder interface.
class FakeRecorder : public AudioRecorder {
public:
    bool permission = true;
    QList<AudioInputDevice> devices{{"mic-a", "USB 麦克风"}, {"mic-b", "内置麦克风"}};
    Result<Unit> startResult = Unit{};
    // Empty until startStream is called, so it also tells whether the service got that far. It is
    // filled even when startResult is a failure.
    std::optional<RecordConfig> started;

    bool hasPermission() const override { return permission; }
    Result<QList<AudioInputDevice>> listInputDevices() const override { return devices; }
    Result<Unit> startStream(const RecordConfig &config) override {
        started = config;
        return startResult;
    }
    // Emits the signal before returning, with no event loop needed.
    void stop() override { emit stateChanged("stop"); }
};

// Set when the service calls the factory, not when useFake returns, so read it only after a start.
// The service receives the same object; this pointer does not own it.
FakeRecorder *lastFake = nullptr;

// The factory keeps a copy of setUp because it outlives this call. setUp runs before the service
// receives the fake, so its settings already hold at the service's first query.
void useFake(std::function<void(FakeRecorder &)> setUp = {}) {
    RecordService::instance().setRecorderFactory([setUp] {
        auto *fake = new FakeRecorder;
        if (setUp)
            setUp(*fake);
        lastFake = fake;
        return fake;
    });
}

// Scales samples to the range -1 to 1: a steady 16384 gives 0.5. Empty input gives 0 instead of
// dividing by zero, and an odd last byte is ignored.
double rms(const QByteArray &pcm) {
    double sum = 0;
    const qsizetype n = pcm.size() / 2;
    for (qsizetype i = 0; i < n; ++i) {
        const double v = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
        sum += v * v;
    }
    return n ? std::sqrt(sum / double(n)) : 0;
}

// Counts sign changes between neighbouring samples, with zero taken as positive: -1, 0, 5, -2
// gives 2. Fewer than two samples give 0.
int zeroCrossings(const QByteArray &pcm) {
    int crossings = 0;
    for (qsizetype i = 1; i < pcm.size() / 2; ++i)
        if ((qFromLittleEndian<qint16>(pcm.constData() + 2 * i - 2) < 0) !=
            (qFromLittleEndian<qint16>(pcm.constData() + 2 * i) < 0))
            ++crossings;
    return crossings;
}

} // namespace

class TestRecordService : public QObject {
    Q_OBJECT

private slots:
    // The audio system is reached once per process, so the private server must run before
    // anything touches it.
    void initTestCase() { QVERIFY2(pulse_.start(), "pulseaudio did not start"); }

    // cleanup has already emptied folders_, so the old folders are gone before the new ones are
    // built.
    void init() {
        folders_.reset(new TestFolders);
        SystemAbility::resetForTests();
    }
    void cleanup() {
        // The recorder is disposed, and waited for, while the test's folders still exist.
        waitFor(RecordService::instance().disposeRecorder());
        folders_.reset();
    }

    // An empty expectedId means that no device is passed on. The no-permission row stores a device
    // that is in the list, so only the missing permission can explain its fallback.
    void deviceChoice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<QString>("expectedId");
        QTest::newRow("no-preference-uses-default") << "" << true << "";
        QTest::newRow("stored-device-is-used") << "mic-b" << true << "mic-b";
        QTest::newRow("unplugged-device-falls-back") << "mic-gone" << true << "";
        QTest::newRow("no-permission-falls-back") << "mic-a" << false << "";
    }
    void deviceChoice() {
        QFETCH(QString, stored);
        QFETCH(bool, permission);
        QFETCH(QString, expectedId);
        // An empty entry is not saved at all, so that row covers a missing preference, not a
        // stored empty one.
        if (!stored.isEmpty())
            QVERIFY(waitFor(SystemAbility::saveLocalStorage("shell_input_device_id", stored)).ok());
        useFake([permission](FakeRecorder &fake) { fake.permission = permission; });
        RecordStream *stream = waitFor(RecordService::instance().startStreamRecorder()).value();
        QVERIFY(stream);
        QVERIFY(lastFake->started);
        const RecordConfig config = *lastFake->started;
        // No device is mapped to an empty string, which compares equal to the table's "".
        QCOMPARE(config.device ? config.device->id : QString(), expectedId);
        QCOMPARE(config.sampleRate, 16000);
        QCOMPARE(config.numChannels, 1);
        QCOMPARE(config.bitRate, 128000);
        QVERIFY(!config.autoGain && !config.echoCancel && !config.noiseSuppress);
    }

    void chunksHoldWholeSamples() {
        useFake();
        RecordStream *stream = waitFor(RecordService::instance().startStreamRecorder()).value();
        QVERIFY(stream);
        QSignalSpy data(stream, &RecordStream::data);
        // An odd byte must be held back and put before the next chunk: 01 02 03 delivers 01 02,
        // then 04 completes 03 04, and 05 06 07 delivers 05 06 and leaves 07 waiting. The counts
        // are read without running an event loop, so delivery has to be synchronous.
        emit lastFake->pcm(QByteArray("\x01\x02\x03", 3));
        emit lastFake->pcm(QByteArray("\x04", 1));
        emit lastFake->pcm(QByteArray("\x05\x06\x07", 3));
        QCOMPARE(data.count(), 3);
        QCOMPARE(data.at(0).at(0).toByteArray(), QByteArray("\x01\x02", 2));
        QCOMPARE(data.at(1).at(0).toByteArray(), QByteArray("\x03\x04", 2));
        QCOMPARE(data.at(2).at(0).toByteArray(), QByteArray("\x05\x06", 2));
    }

    void failedStartYieldsNone() {
        useFake([](FakeRecorder &fake) { fake.startResult = fail("device busy"); });
        // A refused start arrives as a null stream, so callers must test the pointer, and nothing
        // stays behind as the current stream.
        QCOMPARE(waitFor(RecordService::instance().startStreamRecorder()).value(), nullptr);
        QCOMPARE(RecordService::instance().currentStream(), nullptr);
    }

    void vanishingMicrophoneEndsTheStreamWithAnError() {
        useFake();
        RecordStream *stream = waitFor(RecordService::instance().startStreamRecorder()).value();
        QSignalSpy errors(stream, &RecordStream::error);
        QSignalSpy done(stream, &RecordStream::done);
        // Both signals must arrive before emit returns, once each. Stopping afterwards must still
        // succeed although the stream has already ended.
        emit lastFake->failed("the microphone stopped delivering audio");
        QCOMPARE(errors.count(), 1);
        QCOMPARE(done.count(), 1);
        QVERIFY(waitFor(RecordService::instance().stopRecorder()).ok());
    }

    void stopWithoutCaptureIsHarmless() {
        QVERIFY(waitFor(RecordService::instance().stopRecorder()).ok());
        QVERIFY(waitFor(RecordService::instance().disposeRecorder()).ok());
    }

    // Real audio: a private PulseAudio server plays a tone into its default source, the
    // platform recorder captures it, the recogniser worker hears it and the matcher follows.
    void capturesRealAudioThroughPulseAudio() {
        // Replaces the fake factory that an earlier test left in the singleton.
        RecordService::instance().setRecorderFactory([] { return new QtAudioRecorder; });
        const auto listed = RecordService::instance().listInputDevices();
        QVERIFY2(listed.ok(), qPrintable(listed.error()));
        const QList<AudioInputDevice> &devices = listed.value();
        QVERIFY2(std::any_of(devices.begin(), devices.end(),
                             [](const AudioInputDevice &d) { return d.id == "tone"; }),
                 "the virtual source is not listed");

        SherpaAsrIsolateOptions options;
        options.program = SpeechTest::workerProgram();
        SherpaAsrIsolate asr(nullptr, options);
        // The worker is up before capture begins, so the first chunk already has somewhere to go.
        QVERIFY(waitFor(asr.start(SpeechTest::tinyConfig())).ok());
        QSignalSpy events(&asr, &SherpaAsrIsolate::asrEvent);

        QVERIFY(waitFor(SystemAbility::saveLocalStorage("shell_input_device_id",
                                                        QStringLiteral("tone")))
                    .ok());
        RecordStream *stream = waitFor(RecordService::instance().startStreamRecorder()).value();
        QVERIFY2(stream, "the microphone did not open");
        QByteArray captured;
        // The lambda refers to locals, so captured and asr must outlive the last chunk.
        connect(stream, &RecordStream::data, this, [&](const QByteArray &chunk) {
            captured += chunk;
            asr.sendPcm(chunk);
        });
        // 32000 bytes are one second: 16000 samples of two bytes. Waiting for an event as well
        // gives the worker time to answer.
        QTRY_VERIFY_WITH_TIMEOUT(captured.size() >= 32000 && events.count() > 0, 20000);
        QCOMPARE(captured.size() % 2, 0);
        QVERIFY2(rms(captured) > 0.1, qPrintable(QString::number(rms(captured))));
        // 440 Hz crosses zero 880 times a second.
        const double seconds = captured.size() / 32000.0;
        // Allows 840 to 920 crossings a second, that is 420 to 460 Hz. This catches a wrong sample
        // rate: 48 kHz audio passed off as 16 kHz would give about 293.
        QVERIFY(std::abs(zeroCrossings(captured) / seconds - 880) < 40);

        const QString text = events.last().at(0).value<SherpaAsrEvent>().text;
        // The tone never stops, so the tokens run round: the text is the tokens, repeated.
        const QString tokens = SpeechTest::tinyTokens();
        // The extra repeat covers a partial last round: with 3 tokens and 7 characters, 7 / 3 + 1
        // = 3 repeats give 9 characters, enough to hold the text.
        QVERIFY2(tokens.repeated(text.size() / tokens.size() + 1).startsWith(text),
                 qPrintable(text));
        PrompterTextAlgorithm matcher(tokens, 12);
        // Feeds the recognised text to a matcher whose script is the token list, so the first six
        // characters must advance it by six groups.
        QCOMPARE(matcher.matchGroups(text.left(6)), 6);

        // The source disappears while recording: the stream ends, with an error, and nothing hangs.
        QSignalSpy done(stream, &RecordStream::done);
        // Takes away the source but leaves the server running, much like unplugging a microphone.
        QCOMPARE(pulse_.pactl({"unload-module", "module-sine-source"}), 0);
        QVERIFY(done.wait(10000));
        // The recorder stops first, so that no chunk is sent to a worker that is shutting down.
        QVERIFY(waitFor(RecordService::instance().stopRecorder()).ok());
        QVERIFY(waitFor(asr.stop()).ok());
    }

private:
    SpeechTest::PulseServer pulse_;
    std::unique_ptr<TestFolders> folders_;
};

// Runs without a GUI application, but with the event loop that the waits and the worker process
// need.
QTEST_GUILESS_MAIN(TestRecordService)
#include "tst_record_service.moc"
