/*
 * Drives speech following on a BoardRig from audio chunks to the board's index, with the
 * recogniser in a process of its own and a test-controlled audio source in place of the
 * microphone. The recorder factory set in initTestCase() publishes what it makes through `source`
 * and `sourcesMade`, and `onSourceMade` lets a test step in while the microphone is opening. Tests
 * open following, play audio or break something, then check the board, the worker and the
 * RecordService singleton. One manual clock serves them all, while worker processes start and exit
 * in real time and are awaited with QTRY macros.
 */
#include "../api/standin_fixture.h"
#include "board_rig.h"
#include "tiny_model_assets.h"

#include "core/utils/clock.h"
#include "core/utils/toast_layer.h"
#include "services/audio_recorder.h"
#include "services/record_service.h"
#include "services/sherpa_asr_isolate.h"
#include "services/sherpa_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The test's audio source behind the recorder interface: chunks go out when the test says.
class TestAudioSource : public AudioRecorder {
public:
    // What startStream() reports. `running` follows it, so a source set to fail never counts as
    // running.
    Result<Unit> startResult = Unit{};
    bool running = false;

    bool hasPermission() const override { return true; }
    Result<QList<AudioInputDevice>> listInputDevices() const override {
        return QList<AudioInputDevice>();
    }
    Result<Unit> startStream(const RecordConfig &) override {
        running = startResult.ok();
        return startResult;
    }
    void stop() override { running = false; }
    // The board may release this source while events drain between chunks.
    void play(const QByteArray &pcm) {
        // Chunks of 3200 bytes, the last one possibly shorter: 7000 bytes go out as 3200, 3200 and
        // 600. The guard is tested before each chunk because drainEvents() may delete this object,
        // and the loop must then end without touching it.
        QPointer<TestAudioSource> self(this);
        for (qsizetype at = 0; self && at < pcm.size(); at += 3200) {
            emit this->pcm(pcm.mid(at, 3200));
            drainEvents();
        }
    }
};

// The newest source. It turns null by itself when the recorder is deleted, so tests check it once
// following may have stopped.
QPointer<TestAudioSource> source;
// Factory calls since the last reset to zero; 0 proves that the microphone was never asked for.
int sourcesMade = 0;
// Runs inside the factory, after `source` is set and before the recorder is handed over, so a hook
// can still change startResult ahead of startStream().
std::function<void()> onSourceMade;

// The script opens with the tokens of the generated model, so its partial texts are the script.
QString tokenScript() {
    QString text = QStringLiteral(
        "今天我们来聊直播的技巧，首先要准备好稿子，然后练习语速和停顿，最后记得观众互动。\n");
    // Sixty lines are far more than the rig's 300 px window shows, so the list has room to scroll.
    return text.repeated(60);
}

bool processGone(qint64 pid) {
    // A pid of 0 or less counts as not gone, so a worker that never started cannot satisfy the
    // check. The /proc entry lasts until the parent has reaped the process, so its absence also
    // means that the exit was collected.
    return pid > 0 && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

SherpaAsrIsolate *workerOf(BoardViewModel &vm) {
    // Null when the board has no worker among its children; tests use that to see that the worker
    // object was removed.
    return vm.findChild<SherpaAsrIsolate *>();
}

// Timers of speech following still armed: the board's own (retry waits among them), the
// worker's and the microphone's.
int speechTimersRunning(BoardViewModel &vm) {
    // The search goes through all descendants, so timers of a worker below the board are found
    // too. The recorder's timers hang under the singleton and have to be added separately.
    QList<ClockTimer *> timers = vm.findChildren<ClockTimer *>();
    timers += RecordService::instance().findChildren<ClockTimer *>();
    return int(std::count_if(timers.begin(), timers.end(),
                             [](ClockTimer *timer) { return timer->isActive(); }));
}

QStringList texts(const QSignalSpy &spy) {
    // Keeps the first argument of each emission, which for toastShown is the message.
    QStringList out;
    for (const QList<QVariant> &arguments : spy)
        out << arguments.at(0).toString();
    return out;
}

} // namespace

// Local recognition on the board: the whole road from audio to the guide line, and a
// tear-down that is complete whatever the timing.
class TestBoardListening : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // A static setting shared by all tests here; those that swap the program put this one
        // back.
        SherpaAsrIsolate::setWorkerProgram(SpeechTest::workerProgram());
        RecordService::instance().setRecorderFactory([] {
            auto *made = new TestAudioSource;
            source = made;
            ++sourcesMade;
            if (onSourceMade)
                onSourceMade();
            return made;
        });
    }

    void init() {
        // Fresh asset folders for each test, because one of them deletes model files.
        assets_ = std::make_unique<TinyModelAssets>();
        QVERIFY(assets_->ok());
        sourcesMade = 0;
        onSourceMade = nullptr;
    }

    void cleanup() {
        // A hook may capture a test's locals by reference, as
        // closeWhileTheMicrophoneOpensStopsBoth() does with its pid, so it must not outlive that
        // test.
        onSourceMade = nullptr;
        assets_.reset();
    }

    void speechFollowsFromAudioToTheGuideLine() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        rig.settle();
        QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
        QVERIFY(rig.vm().isListening());
        QVERIFY(source && source->running);
        // A token takes about 40 ms of tone, going by the 12 tokens for 480 ms that the voice
        // search test counts on. The place is therefore expected near 12, and the range of 8 to 14
        // below allows for some spread.
        source->play(SpeechTest::silence(300) + SpeechTest::tone(480) + SpeechTest::silence(600));
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm().currentIndex() >= 8, 20000);
        // Texts may still be on their way from the worker; once they stop, the last spoken
        // place rests on the guide line.
        int index = -1;
        // Each try settles the list and reads the index afresh, since a late text can move the
        // target between two tries. Less than 1 px of distance counts as resting.
        const auto restsOnTheGuideLine = [&] {
            rig.settle();
            index = rig.vm().currentIndex();
            return std::abs(rig.placeY(index) - rig.guideY()) < 1.0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(restsOnTheGuideLine(), 20000);
        QVERIFY2(index >= 8 && index <= 14, qPrintable(QString::number(index)));
        QCOMPARE(waitFor(rig.vm().closeAI()).ok(), true);
        // The recorder may already be deleted after the close, so a null source passes as well as
        // a stopped one.
        QVERIFY(!source || !source->running);
        QVERIFY(RecordService::instance().currentStream() == nullptr);
    }

    void voiceSearchKeepsTheAudioFromTheRecogniser() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
        // Attached before any audio is played, so an event caused by the first tone would be
        // recorded too.
        QSignalSpy events(workerOf(rig.vm()), &SherpaAsrIsolate::asrEvent);
        rig.vm().setVoiceSearching(true);
        source->play(SpeechTest::silence(200) + SpeechTest::tone(480)); // for the dictation client
        rig.vm().setVoiceSearching(false);
        // Only this tone may reach the worker: 120 ms make about 3 tokens, under the limit of 5
        // checked below, whereas a leaked first tone would add 12 more.
        source->play(SpeechTest::tone(120) + SpeechTest::silence(400));
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), 20000);
        // Had the first tone reached the worker, the utterance would already be 12 tokens long.
        for (const QList<QVariant> &event : events)
            QVERIFY2(event.at(0).value<SherpaAsrEvent>().text.size() <= 5,
                     qPrintable(event.at(0).value<SherpaAsrEvent>().text));
    }

    // A voice search during speech following uses its microphone and, when it ends, leaves
    // microphone and recogniser running: following goes on.
    void voiceSearchSharesTheMicrophoneOfSpeechFollowing() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
        // Compared with the count after the voice search starts: an unchanged number shows that
        // the running microphone was shared and no second one opened.
        const int made = sourcesMade;
        QCOMPARE(waitFor(rig.vm().startVoiceSearchCapture()).value(), true);
        QCOMPARE(sourcesMade, made);
        // The search borrows the capture of speech following and holds none of its own, so ending
        // it has nothing to stop.
        QVERIFY(!rig.vm().hasVoiceSearchCapture());
        waitFor(rig.vm().stopVoiceSearchCapture());
        QVERIFY(source && source->running);
        QVERIFY(rig.vm().isListening());
        // A new event after the search proves that audio flows to the recogniser again, which the
        // listening flag alone would not show.
        QSignalSpy events(workerOf(rig.vm()), &SherpaAsrIsolate::asrEvent);
        source->play(SpeechTest::tone(120) + SpeechTest::silence(400));
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), 20000);
        QCOMPARE(waitFor(rig.vm().closeAI()).ok(), true);
    }

    void afterCloseNoAudioOrEventReachesTheBoard() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
        QPointer<SherpaAsrIsolate> worker = workerOf(rig.vm());
        QVERIFY(worker);
        // Read before the close, because the worker object that knows the pid may be gone
        // afterwards.
        const qint64 pid = worker->workerProcessId();
        QPointer<TestAudioSource> heard = source;
        // The future is not awaited, so the tone below arrives while the tear-down is still under
        // way. isClosed() has to be true at once, not only when the future finishes.
        rig.vm().closeModelView();
        QVERIFY(rig.vm().isClosed());
        if (heard)
            heard->play(SpeechTest::tone(400));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10000);
        QCOMPARE(rig.vm().currentIndex(), 0);
        QVERIFY(!heard || !heard->running);
        QVERIFY(RecordService::instance().currentStream() == nullptr);
    }

    void closeWhileTheWorkerStartsStopsIt() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        // A worker that runs but never reports ready keeps the start pending for certain.
        QTemporaryDir folder;
        const QString silentWorker = folder.filePath(QStringLiteral("silent-worker"));
        QFile script(silentWorker);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // With exec the shell is replaced by sleep, so the pid the board knows is that of the
        // sleeping process and killing it leaves no child behind.
        script.write("#!/bin/sh\nexec sleep 600\n");
        // Closing flushes the script and gives up the write handle; Linux refuses to execute a
        // file that is still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        SherpaAsrIsolate::setWorkerProgram(silentWorker);
        Future<bool> opened = rig.vm().openAI();
        // Waits for a real process, so that the close below hits a start that is under way and not
        // one that has yet to begin.
        QTRY_VERIFY_WITH_TIMEOUT(workerOf(rig.vm()) && workerOf(rig.vm())->workerProcessId() > 0,
                                 10000);
        const qint64 pid = workerOf(rig.vm())->workerProcessId();
        rig.vm().closeModelView();
        // The close has to resolve the pending start with false; a future left open would keep its
        // caller waiting.
        QCOMPARE(waitFor(opened).value(), false);
        rig.clock().advance(8000); // a worker that never answered is killed after its wait
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10000);
        SherpaAsrIsolate::setWorkerProgram(SpeechTest::workerProgram());
        // Longer than the retry waits of 250 and 500 ms together, so a further attempt would have
        // shown itself by now.
        rig.advance(2000);
        QCOMPARE(sourcesMade, 0);
        QVERIFY(RecordService::instance().currentStream() == nullptr);
    }

    void closeWhileTheMicrophoneOpensStopsBoth() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        BoardViewModel *vm = &rig.vm();
        qint64 pid = 0;
        onSourceMade = [vm, &pid] {
            // The pid is noted here, while the worker still exists; the close queued next takes it
            // away.
            if (SherpaAsrIsolate *worker = workerOf(*vm))
                pid = worker->workerProcessId();
            // Queued, so the close runs after the factory has returned and not in the middle of
            // making the recorder. With vm as context, the call is dropped if the board is
            // destroyed first.
            QMetaObject::invokeMethod(
                vm, [vm] { vm->closeModelView(); }, Qt::QueuedConnection);
        };
        QCOMPARE(waitFor(rig.vm().openAI()).value(), false);
        // Shows that the worker was already running when the microphone was opened, so there
        // really were two things to stop.
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(RecordService::instance().currentStream() == nullptr, 5000);
        QVERIFY(!source || !source->running);
        QVERIFY(!rig.vm().isListening());
    }

    void microphoneThatCannotOpenStopsRecognition() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        // The factory has just set `source`, and startStream() has not run yet, so the failure
        // takes effect on this very start.
        onSourceMade = [] { source->startResult = fail(QStringLiteral("no device")); };
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QCOMPARE(waitFor(rig.vm().openAI()).value(), false);
        QVERIFY(toasts.count() >= 1);
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("无法打开麦克风"));
        QTRY_VERIFY_WITH_TIMEOUT(!workerOf(rig.vm()), 10000);
        QVERIFY(!rig.vm().isListening());
        QCOMPARE(rig.vm().speechFailure(), SpeechFailure::microphoneUnavailable);
    }

    void workerThatNeverStartsIsTriedThreeTimes() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        SherpaAsrIsolate::setWorkerProgram(assets_->file("no-such-worker"));
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        Future<bool> opened = rig.vm().openAI();
        // No worker but a pending timer means that the first attempt has failed and the wait for
        // the next one is armed. Moving the clock earlier would miss that wait.
        QTRY_VERIFY_WITH_TIMEOUT(rig.clock().pendingTimers() > 0 && !workerOf(rig.vm()), 10000);
        // One millisecond short of the wait, so that together with the single step below the retry
        // is pinned to exactly 250 ms.
        rig.clock().advance(249);
        drainEvents();
        QVERIFY(!workerOf(rig.vm()));
        rig.clock().advance(1); // second attempt after 250 ms
        QTRY_VERIFY_WITH_TIMEOUT(!workerOf(rig.vm()) && rig.clock().pendingTimers() > 0, 10000);
        rig.clock().advance(500); // third after a further 500 ms
        QCOMPARE(waitFor(opened).value(), false);
        SherpaAsrIsolate::setWorkerProgram(SpeechTest::workerProgram());
        QVERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("语音识别初始化失败，请重试"));
        // The microphone is opened only once a worker is ready, so three failed starts make no
        // source.
        QCOMPARE(sourcesMade, 0);
        QCOMPARE(rig.vm().speechFailure(), SpeechFailure::recogniserStartFailed);
    }

    // The recogniser worker dies while the board listens: following stops as a whole and the
    // user hears of it once.
    void workerKilledAfterReadyStopsFollowing() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
        const qint64 pid = workerOf(rig.vm())->workerProcessId();
        QPointer<TestAudioSource> heard = source;
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QSignalSpy failures(&rig.vm(), &BoardViewModel::speechFollowingFailed);
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!failures.isEmpty() && !workerOf(rig.vm()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(RecordService::instance().currentStream() == nullptr, 5000);
        QVERIFY(!rig.vm().isListening());
        QVERIFY(!heard || !heard->running);
        QVERIFY(processGone(pid));
        QCOMPARE(rig.vm().speechFailure(), SpeechFailure::recogniserLost);
        // An armed timer here would be a retry or a watchdog that outlived the following it
        // belonged to.
        QCOMPARE(speechTimersRunning(rig.vm()), 0);
        if (heard)
            heard->play(SpeechTest::tone(400)); // late audio goes nowhere
        // Gives a hidden retry or a second toast time to appear before the counts are checked.
        rig.advance(3000);
        QCOMPARE(texts(toasts),
                 QStringList{QStringLiteral("语音识别意外中断，跟读已停止，请重新打开")});
        QCOMPARE(failures.count(), 1);
        QCOMPARE(sourcesMade, 1); // no attempt to start again on its own
        QCOMPARE(rig.vm().currentIndex(), 0);
        // The user can start again.
        QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
        QCOMPARE(rig.vm().speechFailure(), SpeechFailure::none);
    }

    // The model is not shipped: the user is told where to put it, nothing is started, and
    // once the files are there the next start works without a restart of the program.
    void missingModelFilesAreNamedByTheirFolder_data() {
        QTest::addColumn<bool>("installedFirst");
        QTest::newRow("not-shipped-not-installed") << false;
        QTest::newRow("removed-after-installation") << true;
    }
    void missingModelFilesAreNamedByTheirFolder() {
        QFETCH(bool, installedFirst);
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        // The folder the model is installed into, and the one the message has to name.
        const QString folder = assets_->file("programdata/norva_desk/asr_models");
        if (installedFirst) {
            QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
            QVERIFY(waitFor(rig.vm().closeAI()).ok());
            // One missing file is enough to make the model unusable; the others stay in place.
            QVERIFY(QFile::remove(folder + "/joiner-epoch-12-avg-4-chunk-16-left-128.onnx"));
        } else {
            // Removes the shipped copy before any start, so there is nothing to install from.
            QVERIFY(QDir(assets_->file("data/assets")).removeRecursively());
        }
        // In the installed row the first start made a source of its own, which would spoil the
        // check for zero below.
        sourcesMade = 0;
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QSignalSpy failures(&rig.vm(), &BoardViewModel::speechFollowingFailed);
        QCOMPARE(waitFor(rig.vm().openAI()).value(), false);
        rig.advance(3000);
        QCOMPARE(texts(toasts),
                 QStringList{QStringLiteral("未找到语音识别模型文件，请将模型放到：") + folder});
        QCOMPARE(failures.count(), 1);
        QCOMPARE(rig.vm().speechFailure(), SpeechFailure::modelMissing);
        QVERIFY(!workerOf(rig.vm()));
        QCOMPARE(sourcesMade, 0);
        QVERIFY(!rig.vm().isListening());
        QCOMPARE(speechTimersRunning(rig.vm()), 0);

        const QDir tiny(SpeechTest::tinyModelDir());
        const QList<QPair<QString, QString>> files{
            {"encoder.onnx", "encoder-epoch-12-avg-4-chunk-16-left-128.int8.onnx"},
            {"decoder.onnx", "decoder-epoch-12-avg-4-chunk-16-left-128.onnx"},
            {"joiner.onnx", "joiner-epoch-12-avg-4-chunk-16-left-128.onnx"},
            {"tokens.txt", "tokens.txt"}};
        // Copies only what is absent, because QFile::copy() does not overwrite and returns false
        // when the target exists. In the installed row that is the joiner alone.
        for (const auto &[from, to] : files)
            if (!QFileInfo::exists(folder + "/" + to))
                QVERIFY(QFile::copy(tiny.filePath(from), folder + "/" + to));
        QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
        QVERIFY(rig.vm().isListening());
        // Still the one toast from the failed start; the successful one adds none.
        QCOMPARE(toasts.count(), 1);
    }

    // The program itself stopping the capture (another user of the microphone) is no failure.
    void captureStoppedByTheProgramIsNoFailure() {
        BoardRig rig(board());
        rig.vm().setAIMode();
        rig.show(tokenScript());
        QCOMPARE(waitFor(rig.vm().openAI()).value(), true);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QSignalSpy failures(&rig.vm(), &BoardViewModel::speechFollowingFailed);
        // Stops the recorder through the service, past the board, which has to take it as an
        // ordinary end without toast or failure signal.
        QVERIFY(waitFor(RecordService::instance().stopRecorder()).ok());
        rig.advance(1000);
        QCOMPARE(toasts.count(), 0);
        QCOMPARE(failures.count(), 0);
        QCOMPARE(rig.vm().speechFailure(), SpeechFailure::none);
    }

    void closeBeforeTheDelayedStartNeverListens() {
        StandinFixture standin;
        QVERIFY2(standin.started(), qPrintable(standin.error()));
        standin.signInDemo();
        BoardRigOptions options = board();
        options.id = 3;
        BoardRig rig(options);
        QVERIFY(waitFor(rig.vm().initBoardViewModel()).ok());
        QTRY_COMPARE(rig.vm().id(), 3);
        // 10 ms short of the one-second delay, so the close comes while the start is still
        // pending.
        rig.advance(990);
        rig.vm().closeModelView();
        rig.advance(3000);
        QVERIFY(!workerOf(rig.vm()));
        QCOMPARE(sourcesMade, 0);
        // The visit is reported once even though listening never began; the request travels over a
        // real connection, hence the retrying comparison.
        QTRY_COMPARE(standin.requestsTo("/api/index/funStat").size(), 1);
        QVERIFY(
            standin.requestsTo("/api/index/funStat")[0].body.contains("boardLocalMicAIPrompter"));
    }

    void speechFollowingStartsOneSecondAfterTheBoard() {
        StandinFixture standin;
        QVERIFY2(standin.started(), qPrintable(standin.error()));
        standin.signInDemo();
        BoardRigOptions options = board();
        options.id = 3;
        BoardRig rig(options);
        QVERIFY(waitFor(rig.vm().initBoardViewModel()).ok());
        rig.advance(990);
        QVERIFY(!workerOf(rig.vm()));
        // Completes 1000 ms after 990 ms without a worker, so the start is neither early nor
        // missing.
        rig.advance(10);
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm().isListening(), 20000);
        QCOMPARE(sourcesMade, 1);
        QVERIFY(waitFor(rig.vm().closeModelView()).ok());
        QVERIFY(!rig.vm().isListening());
        QVERIFY(RecordService::instance().currentStream() == nullptr);
    }

private:
    // Every board here goes through this, so that BoardRig uses the shared clock and makes no
    // scope of its own.
    BoardRigOptions board() {
        BoardRigOptions options = speechBoard();
        options.sharedClock = &clock_.clock();
        return options;
    }

    // Lives as long as the test object, because timers of RecordService and the network clients
    // outlast a single board.
    ManualClockScope clock_;
    std::unique_ptr<TinyModelAssets> assets_;
};

QTEST_MAIN(TestBoardListening)
#include "tst_board_listening.moc"
