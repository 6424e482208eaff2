/*
 * Runs the recogniser's isolate against the real worker program and against small shell scripts
 * that misbehave on purpose. The usual path is start() with a configuration, PCM sent in chunks,
 * then events, errors and the loss of the worker collected by signal spies, and stop() at the end.
 * Spies are connected before the audio is sent, or early signals would be missed. The timeout
 * tests use a manual clock, so limits of 8 and 30 seconds pass at once. The last test skips the
 * isolate and exchanges framed messages with the worker over its standard input and output.
 */
#include "core/utils/manual_clock.h"
#include "services/sherpa_asr_isolate.h"
#include "services/sherpa_asr_messages.h"
#include "speech_test_support.h"
#include "test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace SpeechTest;

namespace {

SherpaAsrIsolateOptions options(const QString &program = workerProgram()) {
    SherpaAsrIsolateOptions o;
    o.program = program;
    return o;
}

// At 16 kHz and 2 bytes a sample, the default chunk is 100 ms of sound. The last chunk is shorter
// when the size does not divide evenly, and an odd size splits samples between messages.
void feed(SherpaAsrIsolate &asr, const QByteArray &pcm, int chunkBytes = 3200) {
    for (qsizetype at = 0; at < pcm.size(); at += chunkBytes)
        asr.sendPcm(pcm.mid(at, chunkBytes));
}

// Keeps the order of arrival, which the comparison of successive partials relies on.
QStringList texts(const QSignalSpy &spy, SherpaAsrEventKind kind) {
    QStringList out;
    for (const auto &arguments : spy) {
        const auto event = arguments.at(0).value<SherpaAsrEvent>();
        if (event.kind == kind)
            out << event.text;
    }
    return out;
}

// A stand-in worker program written by the test: a shell script that behaves badly.
QString script(const QTemporaryDir &dir, const QString &name, const QByteArray &body) {
    // The file is closed before use so that the whole body is written when the program runs, and
    // it needs the owner's execute bit to start. Inside a body, $0 is the script's own path, which
    // lets it find a ".frames" file beside it.
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestAsrWorker : public QObject {
    Q_OBJECT

private slots:
    void toneIsRecognisedInTurnAndEndsWithAnEndpoint() {
        SherpaAsrIsolate asr(nullptr, options());
        QSignalSpy events(&asr, &SherpaAsrIsolate::asrEvent);
        QSignalSpy errors(&asr, &SherpaAsrIsolate::asrError);
        QVERIFY2(waitFor(asr.start(tinyConfig())).ok(), "the worker did not start");

        // 500 + 400 + 3000 ms is 124800 bytes, sent as 39 chunks. The long closing silence is what
        // brings on the endpoint.
        feed(asr, silence(500) + tone(400) + silence(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!texts(events, SherpaAsrEventKind::endpoint).isEmpty(), 20000);

        // One token per 40 ms of sound, in turn, each partial a longer prefix of the tokens.
        const QStringList partials = texts(events, SherpaAsrEventKind::partial);
        QVERIFY(!partials.isEmpty());
        for (int i = 0; i < partials.size(); ++i) {
            QVERIFY2(tinyTokens().startsWith(partials[i]), qPrintable(partials[i]));
            if (i > 0)
                QVERIFY(partials[i].size() > partials[i - 1].size());
        }
        // 400 ms at 40 ms a token is 10 tokens; the range leaves room for two either way at the
        // edges of the tone.
        QVERIFY2(partials.last().size() >= 8 && partials.last().size() <= 12,
                 qPrintable(partials.last()));
        // There must be exactly one endpoint, and it repeats the text of the last partial.
        QCOMPARE(texts(events, SherpaAsrEventKind::endpoint), QStringList{partials.last()});
        QCOMPARE(errors.count(), 0);

        QSignalSpy closed(&asr, &SherpaAsrIsolate::eventsClosed);
        QVERIFY(waitFor(asr.stop()).ok());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!asr.eventsOpen());
    }

    // Each row is bad in one way: either kind picks a generated model set that is already faulty,
    // or kind is "none" and damage names a change the test makes to its copy or to the
    // configuration. The third column is a piece of the error text that must come back.
    void badModelSetsFailTheStart_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing-file") << "none"
                                      << "remove-joiner"
                                      << "joiner file";
        QTest::newRow("empty-file") << "none"
                                    << "empty-decoder"
                                    << "is empty";
        QTest::newRow("truncated-onnx") << "none"
                                        << "truncate-encoder"
                                        << "not a complete ONNX file";
        QTest::newRow("garbage-onnx") << "none"
                                      << "garbage-encoder"
                                      << "not a complete ONNX file";
        QTest::newRow("missing-metadata-key") << "missing-meta"
                                              << ""
                                              << "lacks the metadata \"left_context_len\"";
        QTest::newRow("wrong-layer-count") << "layer-count"
                                           << ""
                                           << "2 layers need 15";
        QTest::newRow("garbage-tokens") << "garbage-tokens"
                                        << ""
                                        << "is not \"symbol id\"";
        QTest::newRow("tokens-short-of-vocabulary") << "short-tokens"
                                                    << ""
                                                    << "has no token";
        QTest::newRow("unknown-model-type") << "none"
                                            << "model-type"
                                            << "model type \"lstm\" is not supported";
        QTest::newRow("config-of-wrong-type") << "none"
                                              << "threads-as-text"
                                              << "model.numThreads";
    }
    void badModelSetsFailTheStart() {
        QFETCH(QString, kind);
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The damage is done to a copy, because the generated sets are shared with the other
        // tests.
        for (const char *name : {"encoder.onnx", "decoder.onnx", "joiner.onnx", "tokens.txt"})
            QVERIFY(QFile::copy(QDir(tinyModelDir(kind)).filePath(name), dir.filePath(name)));
        QJsonObject config = configFor(dir.path());
        auto rewrite = [&](const char *name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        auto content = [&](const char *name) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
        // toObject() returns a copy, so changes to model take effect only once it is put back into
        // config below.
        QJsonObject model = config["model"].toObject();
        if (damage == "remove-joiner")
            QFile::remove(dir.filePath("joiner.onnx"));
        if (damage == "empty-decoder")
            rewrite("decoder.onnx", {});
        // The argument is read in full before rewrite() runs, so truncating the same file loses
        // nothing that is still needed.
        if (damage == "truncate-encoder")
            rewrite("encoder.onnx", content("encoder.onnx").left(900));
        // The bytes differ from run to run, so the expected message has to hold for arbitrary
        // content.
        if (damage == "garbage-encoder") {
            QByteArray noise(1800, '\0');
            for (auto &c : noise)
                c = char(QRandomGenerator::global()->bounded(256));
            rewrite("encoder.onnx", noise);
        }
        if (damage == "model-type")
            model["modelType"] = "lstm";
        if (damage == "threads-as-text")
            model["numThreads"] = "one";
        config["model"] = model;

        SherpaAsrIsolate asr(nullptr, options());
        QSignalSpy closed(&asr, &SherpaAsrIsolate::eventsClosed);
        const auto result = waitFor(asr.start(config));
        QVERIFY(!result.ok());
        // A failed start names the phase, the cause and the configuration in its error, closes the
        // event stream once and leaves no worker process id behind.
        QVERIFY2(result.error().startsWith("phase=init; error="), qPrintable(result.error()));
        QVERIFY2(result.error().contains(expected), qPrintable(result.error()));
        QVERIFY(result.error().contains("; config={"));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(asr.workerProcessId(), 0);
    }

    void workerFailuresFailTheStart_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // $$ is the shell's own process id, so the program itself dies by the signal instead of
        // returning an exit code.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << "the recogniser worker crashed";
        QTest::newRow("exit") << QByteArray("exit 255") << "ended with exit code 255";
        // cat sends the address and an error message that carries no text, which must be reported
        // as "unknown". With exec, sleep takes over the shell's process, so killing the worker's
        // process id leaves no child running.
        QTest::newRow("error-without-text")
            << QByteArray("cat \"$0.frames\"; exec sleep 600") << "unknown";
    }
    void workerFailuresFailTheStart() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString program = script(dir, "worker", body);
        QFile frames(program + ".frames");
        QVERIFY(frames.open(QIODevice::WriteOnly));
        // Framed messages are binary, so they go into a file beside the script instead of into the
        // shell text. The file is written for every row, though only the last row's script reads
        // it.
        frames.write(SherpaAsrMessages::encode(QStringLiteral("sherpa_asr:1")) +
                     SherpaAsrMessages::encode(QVariantList{QStringLiteral("error")}));
        frames.close();
        SherpaAsrIsolate asr(nullptr, options(program));
        const auto result = waitFor(asr.start(tinyConfig()));
        QVERIFY(!result.ok());
        QVERIFY2(result.error().contains(expected), qPrintable(result.error()));
    }

    void missingWorkerProgramFailsTheStart() {
        SherpaAsrIsolate asr(nullptr, options("/nonexistent/norva_asr_worker"));
        const auto result = waitFor(asr.start(tinyConfig()));
        QVERIFY(!result.ok());
        QVERIFY2(result.error().contains("could not be started"), qPrintable(result.error()));
    }

    void startTimesOutWhenTheWorkerNeverAnswers() {
        // Declared first, the clock scope is in place before the isolate is made and is destroyed
        // after it.
        ManualClockScope clock;
        QTemporaryDir dir;
        SherpaAsrIsolate asr(nullptr, options(script(dir, "mute", "exec sleep 600")));
        auto started = asr.start(tinyConfig());
        // Waiting for a live process makes this the case of a worker that started and stays
        // silent, not of one that failed to start.
        QTRY_VERIFY(asr.workerProcessId() > 0);
        // 29999 ms must leave the start pending, and one more reaches the limit of 30000, so the
        // edge is pinned to the millisecond.
        clock.clock().advance(29999);
        drainEvents();
        QVERIFY(!started.isFinished());
        clock.clock().advance(1);
        const auto result = waitFor(started);
        QVERIFY(!result.ok());
        QVERIFY2(result.error().contains("did not report ready within 30000 ms"),
                 qPrintable(result.error()));
        QCOMPARE(asr.workerProcessId(), 0);
    }

    // The script never sends its address, so stop() has nowhere to send a close request. It still
    // grants 8000 ms before the process is ended: at 7999 the future is open, one millisecond
    // later it finishes with success.
    void stopWithoutAnAddressWaitsThenKills() {
        ManualClockScope clock;
        QTemporaryDir dir;
        SherpaAsrIsolate asr(nullptr, options(script(dir, "mute", "exec sleep 600")));
        asr.start(tinyConfig());
        QTRY_VERIFY(asr.workerProcessId() > 0);
        // Kept now because the process is looked up by this id after stop() has finished with it.
        const qint64 pid = asr.workerProcessId();
        auto stopped = asr.stop();
        clock.clock().advance(7999);
        drainEvents();
        QVERIFY(!stopped.isFinished());
        clock.clock().advance(1);
        QVERIFY(waitFor(stopped).ok());
        // Signal 0 delivers nothing and only tests whether the process exists. A killed process
        // still counts as existing until its parent has collected it, so the check is retried.
        QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
    }

    // The address and "ready" frames let start() succeed, but sleep never reads its input, so the
    // close request goes unanswered. The limit is the same 8000 ms as for a worker without an
    // address.
    void workerThatIgnoresCloseIsKilledAfterEightSeconds() {
        ManualClockScope clock;
        QTemporaryDir dir;
        const QString program = script(dir, "deaf", "cat \"$0.frames\"; exec sleep 600");
        QFile frames(program + ".frames");
        QVERIFY(frames.open(QIODevice::WriteOnly));
        frames.write(SherpaAsrMessages::encode(QStringLiteral("sherpa_asr:1")) +
                     SherpaAsrMessages::encode(QVariantList{QStringLiteral("ready")}));
        frames.close();
        SherpaAsrIsolate asr(nullptr, options(program));
        auto started = asr.start(tinyConfig());
        QVERIFY(waitFor(started).ok());
        const qint64 pid = asr.workerProcessId();
        auto stopped = asr.stop();
        clock.clock().advance(7999);
        drainEvents();
        QVERIFY(!stopped.isFinished());
        clock.clock().advance(1);
        QVERIFY(waitFor(stopped).ok());
        QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
    }

    // Files that pass every check can still make the library fail inside: an encoder whose
    // output is wider than the joiner takes makes decoding throw through the C interface. The
    // failure is an error event and the worker goes on with the next chunk on a new stream: the
    // half-updated stream is never decoded again, so every failure is the same decode failure
    // and the worker lives on. (A fault the library does not catch cleanly, such as an output of
    // the wrong rank, can end the worker; that is a lost worker, covered below.)
    void libraryFailureWhileDecodingIsReported() {
        SherpaAsrIsolate asr(nullptr, options());
        auto started = asr.start(tinyConfig("wide-output"));
        QVERIFY(waitFor(started).ok());
        QSignalSpy errors(&asr, &SherpaAsrIsolate::asrError);
        QSignalSpy lost(&asr, &SherpaAsrIsolate::workerLost);
        feed(asr, tone(2000));
        // 2000 ms is 20 chunks of 3200 bytes, which is the pcm_bytes value expected in each error.
        // The bounds of 4 here and 2 more below lie far under the 20 and 10 chunks sent, so the
        // test does not depend on exactly how many of them fail.
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 4, 20000);
        for (const auto &arguments : errors) {
            const QString error = arguments.at(0).toString();
            QVERIFY2(error.startsWith("phase=decode; pcm_bytes=3200; error="
                                      "SherpaOnnxDecodeOnlineStream failed: ") &&
                         !error.contains("no new stream"),
                     qPrintable(error));
        }
        // Still listening: sound after the failures is decoded (and fails) the same way.
        const int before = int(errors.count());
        feed(asr, tone(1000));
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= before + 2, 20000);
        // Checked both before and after stop(): neither a decode failure nor a requested end may
        // count as a lost worker.
        QCOMPARE(lost.count(), 0);
        QVERIFY(waitFor(asr.stop()).ok());
        QCOMPARE(lost.count(), 0);
    }

    void crashAfterReadyLosesTheWorker() {
        SherpaAsrIsolate asr(nullptr, options());
        QVERIFY(waitFor(asr.start(tinyConfig())).ok());
        QSignalSpy errors(&asr, &SherpaAsrIsolate::asrError);
        QSignalSpy lost(&asr, &SherpaAsrIsolate::workerLost);
        asr.sendPcm(silence(100));
        ::kill(pid_t(asr.workerProcessId()), SIGSEGV);
        // The isolate learns of the death through the event loop, which runs again only inside
        // wait(), so the signal cannot have gone by before the wait begins.
        QVERIFY(lost.wait(10000));
        // The error must already be there when the loss is reported, and both signals carry the
        // same text. The check leaves the number after pcm_bytes open.
        QCOMPARE(errors.count(), 1);
        const QString error = errors.at(0).at(0).toString();
        QVERIFY2(error.startsWith("phase=decode; pcm_bytes=") && error.contains("crashed"),
                 qPrintable(error));
        QCOMPARE(lost.at(0).at(0).toString(), error);
        asr.sendPcm(silence(100)); // dropped: the worker is gone
        // Stopping after a loss succeeds and must not report the loss a second time.
        QVERIFY(waitFor(asr.stop()).ok());
        QCOMPARE(lost.count(), 1);
    }

    // Only a worker that ends on its own is lost; one told to stop, or one that never got
    // ready, is not.
    void requestedStopAndFailedStartLoseNothing() {
        SherpaAsrIsolate asr(nullptr, options());
        QSignalSpy lost(&asr, &SherpaAsrIsolate::workerLost);
        QVERIFY(waitFor(asr.start(tinyConfig())).ok());
        QVERIFY(waitFor(asr.stop()).ok());
        QTemporaryDir dir;
        SherpaAsrIsolate dying(nullptr, options(script(dir, "dies", "exit 3")));
        QSignalSpy dyingLost(&dying, &SherpaAsrIsolate::workerLost);
        // The script exits before it sends anything, so the start fails. drainEvents() then gives
        // a late loss signal the chance to show up before the counts are read.
        QVERIFY(!waitFor(dying.start(tinyConfig())).ok());
        drainEvents();
        QCOMPARE(lost.count(), 0);
        QCOMPARE(dyingLost.count(), 0);
    }

    void badAudioIsHarmless() {
        SherpaAsrIsolate asr(nullptr, options());
        QSignalSpy events(&asr, &SherpaAsrIsolate::asrEvent);
        QSignalSpy errors(&asr, &SherpaAsrIsolate::asrError);
        QVERIFY(waitFor(asr.start(tinyConfig())).ok());
        // A single byte is half a sample, so there is nothing in it to decode.
        asr.sendPcm(QByteArray(1, '\x7f'));
        asr.sendPcm(QByteArray());
        // Three minutes are 5760000 bytes, about 1800 chunks. With 3201 bytes a chunk, every
        // second one begins in the middle of a sample, but all bytes are zero, so it still reads
        // as silence.
        feed(asr, silence(3 * 60 * 1000), 3201); // three minutes, in odd-sized chunks
        // A tone afterwards proves the silence was decoded and produced nothing.
        feed(asr, tone(200) + silence(1000));
        // The first event to arrive has to come from the tone. That no endpoint is among the
        // events shows that the long silence alone does not produce one.
        QVERIFY(events.wait(60000));
        QCOMPARE(texts(events, SherpaAsrEventKind::endpoint), QStringList());
        events.clear();
        feed(asr, clippingNoise(10000) + silence(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!texts(events, SherpaAsrEventKind::endpoint).isEmpty(), 30000);
        QCOMPARE(errors.count(), 0);
        QVERIFY(waitFor(asr.stop()).ok());
    }

    // The folder does not exist, so the start fails and its error quotes the configuration. Only
    // the end of the error is compared: the marker must give the length of the whole compact JSON,
    // which the long entry takes past 5000, and not the length of what was kept.
    void longConfigIsQuotedCutTo4000Characters() {
        QJsonObject config = configFor("/nonexistent");
        config["hotwordsFile"] = QString(5000, 'h');
        SherpaAsrIsolate asr(nullptr, options());
        const auto result = waitFor(asr.start(config));
        QVERIFY(!result.ok());
        const QString full =
            QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
        // Only the last 80 characters are printed on failure, which is enough to show the marker.
        QVERIFY2(result.error().endsWith(QStringLiteral("...[truncated:%1]").arg(full.size())),
                 qPrintable(result.error().right(80)));
    }

    // Talks to the worker directly, without the isolate and without a configuration. Replies come
    // back in order, so "closed" as the first one after the address shows that the audio, the
    // unknown "dance" and the bare string before it were passed over without an answer and without
    // ending the worker.
    void workerAnswersOnlyTheMessagesItKnows() {
        QProcess worker;
        worker.start(workerProgram(), {});
        QVERIFY(worker.waitForStarted());
        SherpaAsrMessages::Reader reader;
        // Messages already buffered are taken before waiting, because one read can bring several
        // frames and there may then be no further output to wait for. waitForReadyRead() also
        // moves pending writes along, as no event loop runs here. After 10 s without a message the
        // result is empty.
        auto next = [&]() -> std::optional<QVariant> {
            QDeadlineTimer deadline(10000);
            while (!deadline.hasExpired()) {
                if (auto message = reader.next())
                    return message;
                if (worker.waitForReadyRead(100))
                    reader.append(worker.readAllStandardOutput());
            }
            return std::nullopt;
        };
        const auto address = next();
        QVERIFY(address && address->toString().startsWith("sherpa_asr:"));
        worker.write(SherpaAsrMessages::encode(QVariantList{QStringLiteral("pcm"), silence(100)}));
        worker.write(SherpaAsrMessages::encode(QVariantList{QStringLiteral("dance")}));
        worker.write(SherpaAsrMessages::encode(QStringLiteral("not a list")));
        worker.write(SherpaAsrMessages::encode(QVariantList{QStringLiteral("close")}));
        const auto reply = next();
        QVERIFY(reply);
        QCOMPARE(reply->toList(), QVariantList{QStringLiteral("closed")});
        // After "closed" the worker has to end by itself with code 0; nothing here kills it.
        QVERIFY(worker.waitForFinished(10000));
        QCOMPARE(worker.exitCode(), 0);
    }
};

// Unlike the message tests, these need an application object, since process notifications and
// queued signals depend on its event loop.
QTEST_GUILESS_MAIN(TestAsrWorker)
#include "tst_asr_worker.moc"
