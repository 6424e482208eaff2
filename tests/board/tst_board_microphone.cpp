#include "board_rig.h"
#include "tiny_model_assets.h"

#include "core/utils/clock.h"
#include "core/utils/toast_layer.h"
#include "services/qt_audio_recorder.h"
#include "services/record_service.h"
#include "services/sherpa_asr_event.h"
#include "services/sherpa_asr_isolate.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

QString tokenScript() {
    return QStringLiteral("今天我们来聊直播的技巧，首先要准备好稿子，然后练习语速和停顿，"
                          "最后记得观众互动。\n")
        .repeated(60);
}

} // namespace

// Speech following on the platform's microphone: a private PulseAudio server's tone source is
// recorded by the real recorder and heard by the real worker on the tiny model, until the source
// goes away in the middle of it, as an unplugged device does.
class TestBoardMicrophone : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(pulse_.start(), "pulseaudio did not start");
        SherpaAsrIsolate::setWorkerProgram(SpeechTest::workerProgram());
        RecordService::instance().setRecorderFactory([] { return new QtAudioRecorder; });
    }

    // Rows in this order: the first keeps the source, the second takes it away.
    void microphoneGoingAwayStopsFollowing_data() {
        QTest::addColumn<bool>("unplug");
        QTest::newRow("recording-ended-by-the-audio-system") << false;
        QTest::newRow("source-unplugged") << true;
    }
    void microphoneGoingAwayStopsFollowing() {
        QFETCH(bool, unplug);
        TinyModelAssets assets;
        QVERIFY(assets.ok());
        BoardRigOptions options = speechBoard();
        options.sharedClock = &clock_.clock();
        BoardRig rig(options);
        rig.vm().setAIMode();
        rig.show(tokenScript());
        QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
        // The tone is heard: the worker recognises it (it runs round the model's tokens, so the
        // texts soon run ahead of anything the matcher follows).
        SherpaAsrIsolate *worker = rig.vm().findChild<SherpaAsrIsolate *>();
        QSignalSpy heard(worker, &SherpaAsrIsolate::asrEvent);
        QVERIFY(heard.wait(20000));
        QVERIFY(rig.vm().isListening());
        const qint64 pid = worker->workerProcessId();

        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QSignalSpy failures(&rig.vm(), &BoardViewModel::speechFollowingFailed);
        if (unplug) {
            QCOMPARE(pulse_.pactl({"unload-module", "module-sine-source"}), 0);
        } else {
            // The device stays listed; only the recording itself is ended.
            const QRegularExpression index(QStringLiteral("index: (\\d+)"));
            const auto found = index.match(pulse_.pacmd({"list-source-outputs"}));
            QVERIFY(found.hasMatch());
            pulse_.pacmd({"kill-source-output", found.captured(1)});
        }
        // The recorder looks at the device and the flow of audio every second of the program's
        // clock.
        advanceUntil(rig.clock(), [&failures] { return !failures.isEmpty(); },
                     {.stepMs = 10, .realMs = 1, .timeoutMs = 15000});
        QCOMPARE(failures.count(), 1);
        QCOMPARE(rig.vm().speechFailure(), SpeechFailure::microphoneLost);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(RecordService::instance().currentRecorder() == nullptr, 5000);
        QVERIFY(RecordService::instance().currentStream() == nullptr);
        QVERIFY(!rig.vm().isListening());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.vm().findChild<SherpaAsrIsolate *>(), 5000);
        QList<ClockTimer *> timers = rig.vm().findChildren<ClockTimer *>();
        timers += RecordService::instance().findChildren<ClockTimer *>();
        for (ClockTimer *timer : timers)
            QVERIFY(!timer->isActive());
        rig.advance(3000);
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("麦克风已断开，跟读已停止"));
    }

private:
    SpeechTest::PulseServer pulse_;
    ManualClockScope clock_;
};

QTEST_MAIN(TestBoardMicrophone)
#include "tst_board_microphone.moc"
