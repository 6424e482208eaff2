// Speech figures: the matcher's time per recognised text on a 20,000-character script, and the
// recogniser's real-time factor and chunk-to-event latency on the tiny generated model, or on
// the real model: norva_bench_speech --model-dir DIR, with DIR laid out as the program's model
// folder (the four files under the names the program gives them). The files are checked first,
// as the recogniser worker checks them; a fault is printed and ends the program with code 1.
#include "core/async/future.h"
#include "services/asr_model_check.h"
#include "services/prompter_text_algorithm.h"
#include "services/sherpa_asr_isolate.h"
#include "services/sherpa_asr_messages.h"
#include "services/sherpa_recognizer_settings.h"
#include "services/sherpa_service.h"
#include "services/speech_worker/sherpa_online_recognizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Two separate measurements share this program: the text matcher is timed on generated scripts,
// and the recogniser on a generated tone. The model is prepared or checked first, so a model
// problem ends the run before any timing. One settings object in JSON form then serves both
// recogniser runs, first in process for the real-time factor and then through the worker for the
// latency. Both runs cut 16 kHz, 16-bit, single-channel sound into chunks of 3200 bytes, which is
// 100 ms each. A recogniser run that cannot give a figure returns -1 in place of a time.
struct Figures {
    double medianMs;
    double worstMs;
    int count;
};

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty, since the
// middle and last elements are read without a test. An even count takes the upper of the two
// middle values: four samples give index 2, the third smallest.
Figures summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back(), int(ms.size())};
}

// Adds pieces until the length is reached and then cuts, because the last piece can overshoot: one
// English passage is 61 characters repeated 20 times, 1220 in all. The generator comes in by
// reference, so the caller goes on drawing from the same sequence afterwards.
QString chineseScript(int length, bool englishPassages, QRandomGenerator &rng) {
    QString script;
    while (script.size() < length) {
        // With passages off, the first test fails before a number is drawn, so the two kinds of
        // script use the same seed differently and are not one text with passages inserted.
        if (englishPassages && rng.bounded(400) == 0)
            script +=
                QStringLiteral("An English passage with numbers 12345 and no Chinese at all. ")
                    .repeated(20);
        else if (rng.bounded(15) == 0)
            script += QChar(rng.bounded(2) ? 0xFF0C : 0x3002);
        else
            script += QChar(char16_t(0x4E00 + rng.bounded(3000)));
    }
    return script.left(length);
}

// A reader working through the script: each utterance is the next stretch of the script with
// a few misheard characters, delivered as growing texts the way the recogniser repeats them.
Figures benchMatcher(bool englishPassages) {
    // The fixed seed gives the same script on every run. The utterances repeat too, as long as the
    // matcher moves the same way, since they are cut from its position.
    QRandomGenerator rng(42);
    const QString script = chineseScript(20000, englishPassages, rng);
    PrompterTextAlgorithm matcher(script, 12);
    std::vector<double> times;
    QElapsedTimer timer;
    // The matcher's own position drives the loop, so fewer than 600 utterances are read if it
    // reaches the end of the script first.
    for (int utterance = 0; utterance < 600 && matcher.position() < script.size(); ++utterance) {
        // The 3000 characters are taken before filtering, so what is left can be shorter. Both
        // loops below therefore check against its size as well as the wanted length.
        const QString ahead = PrompterTextAlgorithm::filter(script.mid(matcher.position(), 3000));
        const int length = 4 + int(rng.bounded(20));
        QString text;
        // Only the inner loop advances the index. The text is not cleared between steps, so a
        // length of 4 may be delivered as 2, 3 and then 6 characters, giving three timed calls;
        // the last step can pass the length by up to two.
        for (int i = 0; i < length && i < ahead.size();) {
            for (int grow = 1 + int(rng.bounded(3)); grow > 0 && i < ahead.size(); --grow, ++i)
                text +=
                    rng.bounded(8) == 0 ? QChar(char16_t(0x4E00 + rng.bounded(3000))) : ahead[i];
            // Started after the text is built, so only the matching call is measured.
            timer.start();
            matcher.matchGroups(text);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    return summarise(times);
}

QByteArray speechLikeAudio(int seconds) {
    QByteArray pcm(seconds * 32000, Qt::Uninitialized);
    for (int i = 0; i < seconds * 16000; ++i) {
        const bool sound = (i / 16000) % 3 != 2; // two seconds of sound, one of silence
        // A 300 Hz tone at 0.3 of full scale. Its largest sample is 0.3 * 32767, rounded to 9830,
        // so the conversion to 16 bits cannot overflow.
        const double v = sound ? 0.3 * std::sin(2 * M_PI * 300 * i / 16000.0) : 0.0;
        qToLittleEndian<qint16>(qint16(std::lround(v * 32767)), pcm.data() + 2 * i);
    }
    return pcm;
}

// Bare names without a folder; settingsFor joins them to one, which lets the generated and the
// installed model share the same path code.
struct ModelFileNames {
    QString encoder, decoder, joiner, tokens;
};

// The names the program installs the model files under.
ModelFileNames installedNames() {
    const auto name = [](const QString &asset) { return QFileInfo(asset).fileName(); };
    return {name(SherpaModelAssets::encoder), name(SherpaModelAssets::decoder),
            name(SherpaModelAssets::joiner), name(SherpaModelAssets::tokens)};
}

SherpaRecognizerSettings settingsFor(const QString &dir, const ModelFileNames &names) {
    SherpaRecognizerSettings s;
    s.encoder = QDir(dir).filePath(names.encoder);
    s.decoder = QDir(dir).filePath(names.decoder);
    s.joiner = QDir(dir).filePath(names.joiner);
    s.tokens = QDir(dir).filePath(names.tokens);
    s.debug = false;
    return s;
}

// Divides processing time by the length of the sound: 3 s of work for 60 s of sound gives 0.05,
// and smaller is faster. Creating the recogniser happens before the timer starts and is not
// counted, while converting each chunk to floats is.
double realTimeFactor(const QJsonObject &config) {
    SherpaOnlineRecognizer recognizer;
    if (!recognizer.create(SherpaRecognizerSettings::fromJson(config).value()).ok())
        return -1;
    const int seconds = 60;
    const QByteArray pcm = speechLikeAudio(seconds);
    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < pcm.size(); at += 3200)
        recognizer.accept(_pcmInt16LeToFloat32(pcm.mid(at, 3200)));
    return double(timer.nsecsElapsed()) / 1e9 / seconds;
}

// Sends 300 chunks one at a time and gives each up to 30 ms to bring an event before the next goes
// out. A chunk with no event in that time adds no sample, so the count is that of answered chunks
// and the median describes only those.
Figures chunkToEvent(const QJsonObject &config) {
    SherpaAsrIsolateOptions options;
    options.program = QStringLiteral(NORVA_ASR_WORKER);
    SherpaAsrIsolate asr(nullptr, options);
    auto started = asr.start(config);
    // The wait runs the event loop instead of blocking the thread, so work that is delivered
    // through the loop can still arrive.
    QDeadlineTimer deadline(30000);
    while (!started.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (!started.isFinished() || !started.result().ok())
        return {-1, -1, 0};
    QElapsedTimer sentAt;
    bool gotEvent = false;
    QObject::connect(&asr, &SherpaAsrIsolate::asrEvent, &asr,
                     [&](const SherpaAsrEvent &) { gotEvent = true; });
    std::vector<double> latencies;
    const QByteArray pcm = speechLikeAudio(30);
    for (qsizetype at = 0; at < pcm.size(); at += 3200) {
        // Cleared before sending, so an event already seen for the previous chunk does not end
        // this wait at once.
        gotEvent = false;
        sentAt.start();
        asr.sendPcm(pcm.mid(at, 3200));
        QDeadlineTimer wait(30);
        while (!gotEvent && !wait.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        if (gotEvent)
            latencies.push_back(double(sentAt.nsecsElapsed()) / 1e6);
    }
    auto stopped = asr.stop();
    while (!stopped.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // summarise needs at least one sample, so a run without events is answered here.
    if (latencies.empty())
        return {-1, -1, 0};
    return summarise(latencies);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString modelDir;
    ModelFileNames names{"encoder.onnx", "decoder.onnx", "joiner.onnx", "tokens.txt"};
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf("--model-dir"); at >= 0) {
        if (at + 1 >= arguments.size()) {
            std::printf("--model-dir needs a folder\n");
            return 2;
        }
        modelDir = arguments.at(at + 1);
        names = installedNames();
        const SherpaRecognizerSettings settings = settingsFor(modelDir, names);
        if (const Result<Unit> checked = AsrModelCheck::check(settings); !checked) {
            std::printf("model files in %s: %s\n", qPrintable(modelDir),
                        qPrintable(checked.error()));
            return 1;
        }
        std::printf("model files in %s: ok\n", qPrintable(modelDir));
    } else {
        // Lies inside the temporary folder, which is deleted when main returns; the recogniser
        // runs must therefore finish before that.
        modelDir = dir.filePath("tiny");
        // Blocks until the script ends. The result is its exit code, or a negative number if it
        // could not start or crashed, so one test for non-zero covers all three.
        const int rc = QProcess::execute(
            "/usr/bin/python3", {QStringLiteral(NORVA_SOURCE_DIR "/tools/make_tiny_asr_model.py"),
                                 modelDir, "--tokens", "今天我们来聊直播的技巧"});
        if (rc != 0) {
            std::printf("the tiny model could not be generated\n");
            return 1;
        }
    }
    std::printf("machine: %d cores\n", QThread::idealThreadCount());
    for (bool english : {false, true}) {
        const Figures f = benchMatcher(english);
        std::printf("matcher, 20000-character script%s: %d texts, median %.4f ms, worst %.4f ms\n",
                    english ? " with English passages" : "", f.count, f.medianMs, f.worstMs);
    }
    const QJsonObject config = settingsFor(modelDir, names).toJson();
    std::printf("recogniser (%s): real-time factor %.5f (in process, library only)\n",
                qPrintable(modelDir), realTimeFactor(config));
    // The in-process recogniser is already destroyed here, so the two do not compete for memory or
    // processor time.
    const Figures latency = chunkToEvent(config);
    std::printf("recogniser through the worker: chunk-to-event latency median %.3f ms, worst %.3f "
                "ms over %d events\n",
                latency.medianMs, latency.worstMs, latency.count);
    return 0;
}
