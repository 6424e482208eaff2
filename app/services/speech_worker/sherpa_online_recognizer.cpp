/*
 * Wraps the speech library's C interface so that an exception thrown by a call comes back as an
 * error Result. create builds the recogniser and then its stream; accept feeds one chunk, decodes
 * what is ready and reads the text and the endpoint flag. After a failed chunk the stream is
 * replaced while the recogniser stays. release undoes create in reverse order and also runs at the
 * start of each create and in the destructor.
 */
#include "services/speech_worker/sherpa_online_recognizer.h"

#include "services/speech_worker/sherpa_onnx_c_api.h"

#include <cstring>
#include <exception>

namespace {

// Turns an exception into an error text that begins with the library function's name. call returns
// nothing, so results leave it through captured variables. A crash or an exit inside the library
// is not caught and ends the process.
template <typename Call> Result<Unit> guarded(const char *name, Call call) {
    try {
        call();
        return Unit{};
    } catch (const std::exception &e) {
        return fail(QStringLiteral("%1 failed: %2")
                        .arg(QLatin1String(name), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return fail(QStringLiteral("%1 failed with an unknown exception").arg(QLatin1String(name)));
    }
}

} // namespace

SherpaOnlineRecognizer::~SherpaOnlineRecognizer() {
    release();
}

QString SherpaOnlineRecognizer::libraryVersion() {
    // Stays null if the call throws; the empty string returned then makes the version probe in
    // SherpaService::init fail.
    const char *version = nullptr;
    guarded("SherpaOnnxGetVersionStr", [&] { version = SherpaOnnxGetVersionStr(); });
    return version ? QString::fromUtf8(version) : QString();
}

// The configuration struct holds bare pointers, so the UTF-8 bytes need an owner that outlives the
// statement; strings_ keeps them until release. An empty text gives a pointer to "", not a null
// pointer.
const char *SherpaOnlineRecognizer::keep(const QString &text) {
    strings_.push_back(text.toUtf8());
    return strings_.back().constData();
}

Result<Unit> SherpaOnlineRecognizer::create(const SherpaRecognizerSettings &s) {
    // Has to come before the first keep, because release clears strings_.
    release();
    SherpaOnnxOnlineRecognizerConfig c;
    // Fields not assigned below reach the library as zero or null instead of stack garbage.
    std::memset(&c, 0, sizeof c);
    // The braces fill the C structs by position, so the order of the values must match the order
    // of their fields.
    c.feat = {s.sampleRate, s.featureDim};
    c.model.transducer = {keep(s.encoder), keep(s.decoder), keep(s.joiner)};
    c.model.paraformer = {keep(s.paraformerEncoder), keep(s.paraformerDecoder)};
    c.model.zipformer2Ctc = {keep(s.zipformer2CtcModel)};
    c.model.nemoCtc = {keep(s.nemoCtcModel)};
    c.model.toneCtc = {keep(s.toneCtcModel)};
    c.model.tokens = keep(s.tokens);
    c.model.numThreads = s.numThreads;
    c.model.provider = keep(s.provider);
    c.model.debug = s.debug ? 1 : 0;
    c.model.modelType = keep(s.modelType);
    c.model.modelingUnit = keep(s.modelingUnit);
    c.model.bpeVocab = keep(s.bpeVocab);
    c.decodingMethod = keep(s.decodingMethod);
    c.maxActivePaths = s.maxActivePaths;
    c.enableEndpoint = s.enableEndpoint ? 1 : 0;
    c.rule1MinTrailingSilence = float(s.rule1MinTrailingSilence);
    c.rule2MinTrailingSilence = float(s.rule2MinTrailingSilence);
    c.rule3MinUtteranceLength = float(s.rule3MinUtteranceLength);
    c.hotwordsFile = keep(s.hotwordsFile);
    c.hotwordsScore = float(s.hotwordsScore);
    c.ctcFstDecoder = {keep(s.ctcFstGraph), s.ctcFstMaxActive};
    c.ruleFsts = keep(s.ruleFsts);
    c.ruleFars = keep(s.ruleFars);
    c.blankPenalty = float(s.blankPenalty);
    c.hr = {keep(s.hrDictDir), keep(s.hrLexicon), keep(s.hrRuleFsts)};

    auto created = guarded("SherpaOnnxCreateOnlineRecognizer",
                           [&] { recognizer_ = SherpaOnnxCreateOnlineRecognizer(&c); });
    if (!created)
        return created;
    // The library can refuse in two ways, by throwing or by returning null, and each needs its own
    // test.
    if (!recognizer_)
        return fail(QStringLiteral("SherpaOnnxCreateOnlineRecognizer refused the configuration "
                                   "(the library's reason is in the log)"));
    auto stream = guarded("SherpaOnnxCreateOnlineStream",
                          [&] { stream_ = SherpaOnnxCreateOnlineStream(recognizer_); });
    // Drops the recogniser as well, so a failed create does not leave one behind without a stream.
    if (!stream) {
        release();
        return stream;
    }
    if (!stream_) {
        release();
        return fail(QStringLiteral("SherpaOnnxCreateOnlineStream gave no stream"));
    }
    return Unit{};
}

// On failure the error text also says whether a new stream could be made: renewStream adds nothing
// on success and "; no new stream: ..." otherwise.
Result<SherpaDecodeStep> SherpaOnlineRecognizer::accept(const std::vector<float> &samples) {
    if (!ready())
        return fail(QStringLiteral("the recogniser is not built"));
    Result<SherpaDecodeStep> step = decode(samples);
    if (!step.ok())
        return fail(step.error() + renewStream());
    return step;
}

Result<SherpaDecodeStep> SherpaOnlineRecognizer::decode(const std::vector<float> &samples) {
    SherpaDecodeStep step;
    // An empty chunk feeds nothing but still decodes and reports what the stream already holds.
    if (!samples.empty()) {
        auto fed = guarded("SherpaOnnxOnlineStreamAcceptWaveform", [&] {
            SherpaOnnxOnlineStreamAcceptWaveform(stream_, 16000, samples.data(),
                                                 int32_t(samples.size()));
        });
        if (!fed)
            return fail(fed.error());
    }
    auto decoded = guarded("SherpaOnnxDecodeOnlineStream", [&] {
        // A chunk may complete several decoding steps or none, so this runs until the stream needs
        // more audio.
        while (SherpaOnnxIsOnlineStreamReady(recognizer_, stream_))
            SherpaOnnxDecodeOnlineStream(recognizer_, stream_);
    });
    if (!decoded)
        return fail(decoded.error());
    auto result = guarded("SherpaOnnxGetOnlineStreamResult", [&] {
        const SherpaOnnxOnlineRecognizerResult *r =
            SherpaOnnxGetOnlineStreamResult(recognizer_, stream_);
        if (r) {
            // Copied into a QString before the result is destroyed, since the text belongs to the
            // library's object.
            step.text = QString::fromUtf8(r->text ? r->text : "");
            SherpaOnnxDestroyOnlineRecognizerResult(r);
        }
    });
    if (!result)
        return fail(result.error());
    // Must follow the reading of the text: the reset starts a new utterance and would discard the
    // text that belongs to this endpoint.
    auto endpoint = guarded("SherpaOnnxOnlineStreamIsEndpoint", [&] {
        step.endpoint = SherpaOnnxOnlineStreamIsEndpoint(recognizer_, stream_) != 0;
        if (step.endpoint)
            SherpaOnnxOnlineStreamReset(recognizer_, stream_);
    });
    if (!endpoint)
        return fail(endpoint.error());
    return step;
}

// A call that threw has left the stream half updated; decoding on with it reads garbage (huge
// sizes, then a crash). The next chunk starts on a new stream; the recogniser's models are not
// changed by decoding.
QString SherpaOnlineRecognizer::renewStream() {
    guarded("SherpaOnnxDestroyOnlineStream", [&] { SherpaOnnxDestroyOnlineStream(stream_); });
    // Cleared even if the destroy call threw, so the old handle is neither decoded with nor
    // destroyed again.
    stream_ = nullptr;
    auto stream = guarded("SherpaOnnxCreateOnlineStream",
                          [&] { stream_ = SherpaOnnxCreateOnlineStream(recognizer_); });
    if (!stream)
        return QStringLiteral("; no new stream: ") + stream.error();
    if (!stream_)
        return QStringLiteral("; no new stream: SherpaOnnxCreateOnlineStream gave none");
    return {};
}

// The stream goes first because it was created from the recogniser. Setting both handles to null
// lets release be called repeatedly, as the worker does after "close".
void SherpaOnlineRecognizer::release() {
    if (stream_)
        guarded("SherpaOnnxDestroyOnlineStream", [&] { SherpaOnnxDestroyOnlineStream(stream_); });
    stream_ = nullptr;
    if (recognizer_)
        guarded("SherpaOnnxDestroyOnlineRecognizer",
                [&] { SherpaOnnxDestroyOnlineRecognizer(recognizer_); });
    recognizer_ = nullptr;
    strings_.clear();
}
