/*
 * Checks the binary interface to the native speech library from the outside. Settings go in
 * through the recognizer wrapper, the library's own printout is caught from standard error, and
 * each expected fragment is looked up in it. A second check compares the library's version.
 */
#include "services/speech_worker/sherpa_online_recognizer.h"

#include <QTemporaryFile>
#include <QTest>

#include <unistd.h>

// The structure layouts declared for the speech library are checked against the library
// itself: with debug output on, it echoes the configuration it received before validating it.
// Distinct values in every field must come back under the library's own names; a nemo model
// that does not exist makes the library refuse the configuration, so nothing is loaded here.
class TestSherpaCApi : public QObject {
    Q_OBJECT

private slots:
    void libraryEchoesEveryFieldWhereWeSetIt() {
        // No two paths and no two numbers are equal, so a value that lands in a neighbouring field
        // shows up. The fractions 2.5, 1.25, 1.75 and 0.5 are exact in binary and would print
        // unchanged even after narrowing to float.
        SherpaRecognizerSettings s;
        s.sampleRate = 16000;
        s.featureDim = 80;
        s.encoder = "/enc.onnx";
        s.decoder = "/dec.onnx";
        s.joiner = "/joi.onnx";
        s.paraformerEncoder = "/pe.onnx";
        s.paraformerDecoder = "/pd.onnx";
        s.zipformer2CtcModel = "/zc.onnx";
        s.nemoCtcModel = "/nemo-missing.onnx";
        s.toneCtcModel = "/tone.onnx";
        s.tokens = "/tok.txt";
        s.numThreads = 3;
        s.provider = "cpu";
        s.debug = true;
        s.modelType = "zipformer2";
        s.modelingUnit = "cjkchar";
        s.bpeVocab = "/bpe.vocab";
        s.decodingMethod = "modified_beam_search";
        s.maxActivePaths = 7;
        s.enableEndpoint = true;
        s.rule1MinTrailingSilence = 2.5;
        s.rule2MinTrailingSilence = 1.25;
        s.rule3MinUtteranceLength = 23;
        s.hotwordsFile = "/hot.txt";
        s.hotwordsScore = 1.75;
        s.ctcFstGraph = "/graph.fst";
        s.ctcFstMaxActive = 3001;
        s.ruleFsts = "/rule.fst";
        s.ruleFars = "/rule.far";
        s.blankPenalty = 0.5;
        s.hrLexicon = "/lexicon.txt";
        s.hrRuleFsts = "/hr.fst";

        QTemporaryFile capture;
        QVERIFY(capture.open());
        // The library prints to the standard error of the process and not through Qt, so the
        // descriptor itself is pointed at the file. This copy is what restores it afterwards.
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(capture.handle(), STDERR_FILENO);
        SherpaOnlineRecognizer recognizer;
        const Result<Unit> created = recognizer.create(s);
        ::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        // Checked only once standard error is back: a failing QVERIFY returns at once and would
        // leave later messages going into the file.
        QVERIFY(!created.ok());
        // The redirected descriptor shares its offset with the file, so after the printout it
        // stands at the end and must be rewound before reading.
        capture.seek(0);
        const QString echo = QString::fromUtf8(capture.readAll());

        const QStringList expected = {
            "sampling_rate=16000",
            "feature_dim=80",
            "transducer=OnlineTransducerModelConfig(encoder=\"/enc.onnx\", decoder=\"/dec.onnx\", "
            "joiner=\"/joi.onnx\")",
            "paraformer=OnlineParaformerModelConfig(encoder=\"/pe.onnx\", decoder=\"/pd.onnx\")",
            "zipformer2_ctc=OnlineZipformer2CtcModelConfig(model=\"/zc.onnx\")",
            "nemo_ctc=OnlineNeMoCtcModelConfig(model=\"/nemo-missing.onnx\")",
            "t_one_ctc=OnlineToneCtcModelConfig(model=\"/tone.onnx\")",
            "tokens=\"/tok.txt\"",
            "num_threads=3",
            "debug=True",
            "model_type=\"zipformer2\"",
            "modeling_unit=\"cjkchar\"",
            "bpe_vocab=\"/bpe.vocab\"",
            "min_trailing_silence=2.5",
            "min_trailing_silence=1.25",
            "min_utterance_length=23",
            "OnlineCtcFstDecoderConfig(graph=\"/graph.fst\", max_active=3001)",
            "enable_endpoint=True",
            "max_active_paths=7",
            "hotwords_score=1.75",
            "hotwords_file=\"/hot.txt\"",
            "decoding_method=\"modified_beam_search\"",
            "blank_penalty=0.5",
            "rule_fsts=\"/rule.fst\"",
            "rule_fars=\"/rule.far\"",
            "HomophoneReplacerConfig(lexicon=\"/lexicon.txt\", rule_fsts=\"/hr.fst\")"};
        // Fragments may appear anywhere and in any order. The first one missing ends the test,
        // with at most 3000 characters of the printout in the message.
        for (const QString &field : expected)
            QVERIFY2(echo.contains(field), qPrintable(field + " missing in: " + echo.left(3000)));
    }

    void libraryVersionIsThePinnedOne() {
        // The service test's init case expects the same string, so a library upgrade has to change
        // both.
        QCOMPARE(SherpaOnlineRecognizer::libraryVersion(), QString("1.13.8"));
    }
};

QTEST_APPLESS_MAIN(TestSherpaCApi)
#include "tst_sherpa_c_api.moc"
