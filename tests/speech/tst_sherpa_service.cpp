/*
 * Tests how the speech service gets a recogniser ready: it copies the model files from the assets
 * into a model folder, builds a JSON configuration that points at them and remembers the outcome
 * for the rest of the run. Before each case the asset and model folders are made anew and the
 * singleton is reset, so no case sees the result of another. Requests are asynchronous, and
 * waitFor brings them to their end. Two cases hand the configuration to a real recogniser worker,
 * and one of these plays sound into it and follows the script with the matcher.
 */
#include "core/utils/asset_bundle.h"
#include "core/utils/tool.h"
#include "services/prompter_text_algorithm.h"
#include "services/sherpa_asr_isolate.h"
#include "services/sherpa_service.h"
#include "speech_test_support.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace SpeechTest;

namespace {

// A file that cannot be opened reads as an empty array.
QByteArray readAll(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Makes the parent folders too, so a case can plant a file in the model folder before the service
// has created it. Earlier content is dropped.
void writeAll(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

} // namespace

class TestSherpaService : public QObject {
    Q_OBJECT

private slots:
    // Every case gets fresh folders: the assets (the tiny model under the shipped names) and a
    // machine-wide root in PROGRAMDATA.
    void init() {
        // Must come first, since the asset root and PROGRAMDATA below are paths inside these
        // folders.
        folders_.reset(new TestFolders);
        // The service keeps its configuration for the whole run; without the reset a case would
        // get paths into the folders of an earlier one.
        SherpaService::instance().resetForTests();
        // Set before the copy loop, which asks AssetBundle where each asset belongs.
        AssetBundle::setRoot(folders_->file("data"));
        qputenv("PROGRAMDATA", folders_->file("programdata").toUtf8());
        const QDir tiny(tinyModelDir());
        const QList<std::pair<QString, QString>> assets = {
            {SherpaModelAssets::encoder, "encoder.onnx"},
            {SherpaModelAssets::decoder, "decoder.onnx"},
            {SherpaModelAssets::joiner, "joiner.onnx"},
            {SherpaModelAssets::tokens, "tokens.txt"}};
        for (const auto &[asset, file] : assets)
            writeAll(AssetBundle::filePath(asset), readAll(tiny.filePath(file)));
    }
    void cleanup() {
        qunsetenv("PROGRAMDATA");
        folders_.reset();
    }

    void installsTheModelFilesAndBuildsTheConfiguration() {
        auto requested = SherpaService::instance().getDefaultRecognizerConfigJson();
        const auto config = waitFor(requested);
        QVERIFY2(config.ok(), qPrintable(config.error()));
        const QString folder = folders_->file("programdata/norva_desk/asr_models");
        const QJsonObject model = config.value()["model"].toObject();
        const QJsonObject transducer = model["transducer"].toObject();
        QCOMPARE(transducer["encoder"].toString(),
                 folder + "/encoder-epoch-12-avg-4-chunk-16-left-128.int8.onnx");
        QCOMPARE(transducer["decoder"].toString(),
                 folder + "/decoder-epoch-12-avg-4-chunk-16-left-128.onnx");
        QCOMPARE(transducer["joiner"].toString(),
                 folder + "/joiner-epoch-12-avg-4-chunk-16-left-128.onnx");
        QCOMPARE(model["tokens"].toString(), folder + "/tokens.txt");
        // Compares contents, because a correct path alone would not show that the file was copied.
        QCOMPARE(readAll(model["tokens"].toString()),
                 readAll(QDir(tinyModelDir()).filePath("tokens.txt")));
        QCOMPARE(model["modelType"].toString(), QString("zipformer2"));
        QCOMPARE(model["numThreads"].toInt(), 1);
        QCOMPARE(model["debug"].toBool(), true);
        QCOMPARE(config.value()["decodingMethod"].toString(), QString("greedy_search"));
        QCOMPARE(config.value()["rule2MinTrailingSilence"].toDouble(), 1.7);
        QCOMPARE(config.value()["feat"].toObject()["featureDim"].toInt(), 80);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4); // no temporary files left behind
    }

    // Only the length decides: a file of the right size stays even with other content, while a
    // half-written one is replaced.
    void copyReplacesOnlyFilesOfAnotherLength_data() {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("same-length-other-content-kept") << "same-length" << false;
        QTest::newRow("truncated-replaced") << "truncated" << true;
        QTest::newRow("missing-installed") << "missing" << true;
    }
    void copyReplacesOnlyFilesOfAnotherLength() {
        QFETCH(QString, existing);
        QFETCH(bool, replaced);
        const QString target = folders_->file("programdata/norva_desk/asr_models/tokens.txt");
        const QByteArray asset = readAll(AssetBundle::filePath(SherpaModelAssets::tokens));
        // As long as the asset but filled with x, so only its content differs. The row named
        // missing matches neither condition and starts without a file.
        if (existing == "same-length")
            writeAll(target, QByteArray(asset.size(), 'x'));
        if (existing == "truncated")
            writeAll(target, asset.left(asset.size() / 2));
        auto copied = Tool::copyAssetFile(SherpaModelAssets::tokens);
        const auto path = waitFor(copied);
        QVERIFY2(path.ok(), qPrintable(path.error()));
        QCOMPARE(path.value(), target);
        // Equal contents mean that the asset was copied over. In the row filled with x they must
        // still differ, although the sizes agree in all three rows.
        QCOMPARE(readAll(target) == asset, replaced);
        QCOMPARE(readAll(target).size(), asset.size());
    }

    void folderThatCannotBeMadeFallsBackToDocuments() {
        writeAll(folders_->file("blocked"), "a file where a folder should be");
        // No folder can be created below a regular file, not even by a privileged user, so the
        // failure does not depend on who runs the test.
        qputenv("PROGRAMDATA", folders_->file("blocked").toUtf8());
        auto folder = Tool::_getModelTargetDirectory();
        // The fallback is the documents folder itself, with no subfolder for the models.
        QCOMPARE(waitFor(folder).value(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }

    void configurationIsComputedOncePerRun() {
        auto first = SherpaService::instance().getDefaultRecognizerConfigJson();
        const auto config = waitFor(first);
        QVERIFY(config.ok());
        const QString encoder =
            config.value()["model"].toObject()["transducer"].toObject()["encoder"].toString();
        // The text differs in length from the model, so another copy run would replace it. That it
        // is still there at the end shows that the second request did no copying.
        writeAll(encoder, "changed after installation");
        auto second = SherpaService::instance().getDefaultRecognizerConfigJson();
        QCOMPARE(waitFor(second).value(), config.value());
        QCOMPARE(readAll(encoder), QByteArray("changed after installation")); // not copied again
    }

    void failedInstallationStaysFailed() {
        // An installed file that cannot be replaced: a folder stands where it should go.
        QDir().mkpath(folders_->file("programdata/norva_desk/asr_models/"
                                     "joiner-epoch-12-avg-4-chunk-16-left-128.onnx/inside"));
        // The folder in the way has a subfolder, so it can be neither deleted as an empty folder
        // nor replaced by a renamed file.
        auto first = SherpaService::instance().getDefaultRecognizerConfigJson();
        const auto failed = waitFor(first);
        QVERIFY(!failed.ok());
        QVERIFY2(failed.error().contains("joiner-epoch-12"), qPrintable(failed.error()));
        // With the obstacle gone a new attempt could succeed. Getting the same error again shows
        // that a failure is remembered just like a finished configuration.
        QVERIFY(QDir(folders_->file("programdata/norva_desk/asr_models/"
                                    "joiner-epoch-12-avg-4-chunk-16-left-128.onnx"))
                    .removeRecursively());
        auto second = SherpaService::instance().getDefaultRecognizerConfigJson();
        QCOMPARE(waitFor(second).error(), failed.error());
    }

    // A build without the model: the configuration points into the model folder, and the
    // files the user puts there are the ones used, by the real recogniser.
    void modelNotShippedIsLookedForInTheModelFolder() {
        QVERIFY(QDir(folders_->file("data/assets")).removeRecursively());
        auto requested = SherpaService::instance().getDefaultRecognizerConfigJson();
        // The request succeeds without any asset. Absent files are not an error at this stage;
        // missingModelFiles reports them separately.
        const auto config = waitFor(requested);
        QVERIFY2(config.ok(), qPrintable(config.error()));
        const QString folder = folders_->file("programdata/norva_desk/asr_models");
        // The order of encoder, decoder, joiner and tokens is part of the check, and the list of
        // tiny files below is paired with this one by index.
        const QStringList expected = {
            folder + "/encoder-epoch-12-avg-4-chunk-16-left-128.int8.onnx",
            folder + "/decoder-epoch-12-avg-4-chunk-16-left-128.onnx",
            folder + "/joiner-epoch-12-avg-4-chunk-16-left-128.onnx", folder + "/tokens.txt"};
        QCOMPARE(SherpaService::missingModelFiles(config.value()), expected);
        const QStringList tiny = {"encoder.onnx", "decoder.onnx", "joiner.onnx", "tokens.txt"};
        for (int i = 0; i < 4; ++i)
            writeAll(expected[i], readAll(QDir(tinyModelDir()).filePath(tiny[i])));
        writeAll(expected[2], QByteArray()); // an empty file is no model either
        QCOMPARE(SherpaService::missingModelFiles(config.value()), QStringList{expected[2]});
        writeAll(expected[2], readAll(QDir(tinyModelDir()).filePath("joiner.onnx")));
        QCOMPARE(SherpaService::missingModelFiles(config.value()), QStringList());
        SherpaAsrIsolateOptions options;
        options.program = workerProgram();
        SherpaAsrIsolate asr(nullptr, options);
        // The worker takes the paths from the configuration, so a successful start shows that the
        // planted files can be loaded and are not merely present.
        const auto started = waitFor(asr.start(config.value()));
        QVERIFY2(started.ok(), qPrintable(started.error()));
        QVERIFY(waitFor(asr.stop()).ok());
    }

    // Without PROGRAMDATA (every Linux user) the models go to the user's own data folder,
    // which a normal user may create, not to a machine-wide one.
    void modelFolderWithoutProgramDataIsTheUsersDataFolder() {
        // Takes back what init has set for the other cases.
        qunsetenv("PROGRAMDATA");
        auto folder = Tool::_getModelTargetDirectory();
        const QString expected =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/asr_models";
        QCOMPARE(waitFor(folder).value(), expected);
        // The user's data location must lie inside the test's own folders; otherwise the call
        // above would have created a folder in the real home.
        QVERIFY(expected.startsWith(folders_->path() + "/"));
        // The method creates the folder and does not just name it.
        QVERIFY(QFileInfo(expected).isDir());
    }

    // Compared as literal text because the order is the point. QJsonObject sorts its keys, so a
    // summary printed straight from one would begin with ctcModel instead of decodingMethod.
    void summaryKeepsItsKeyOrder() {
        auto requested = SherpaService::instance().getDefaultRecognizerConfigJson();
        const QJsonObject config = waitFor(requested).value();
        const QString folder = folders_->file("programdata/norva_desk/asr_models");
        QCOMPARE(
            _summarizeAsrConfig(config),
            QStringLiteral(
                "{\"decodingMethod\":\"greedy_search\",\"enableEndpoint\":true,\"rule1\":2.9,"
                "\"rule2\":1.7,\"rule3\":24,\"provider\":\"cpu\",\"numThreads\":1,\"debug\":true,"
                "\"modelType\":\"zipformer2\",\"tokens\":\"%1/tokens.txt\","
                "\"encoder\":\"%1/encoder-epoch-12-avg-4-chunk-16-left-128.int8.onnx\","
                "\"decoder\":\"%1/decoder-epoch-12-avg-4-chunk-16-left-128.onnx\","
                "\"joiner\":\"%1/joiner-epoch-12-avg-4-chunk-16-left-128.onnx\",\"ctcModel\":\"\"}")
                .arg(folder));
        // Keys absent from the configuration appear as null, which keeps them apart from an empty
        // value such as ctcModel above.
        QCOMPARE(_summarizeAsrConfig(QJsonObject{{"decodingMethod", "greedy_search"}}),
                 QStringLiteral(
                     "{\"decodingMethod\":\"greedy_search\",\"enableEndpoint\":null,\"rule1\":null,"
                     "\"rule2\":null,\"rule3\":null,\"provider\":null,\"numThreads\":null,"
                     "\"debug\":null,"
                     "\"modelType\":null,\"tokens\":null,\"encoder\":null,\"decoder\":null,"
                     "\"joiner\":null,\"ctcModel\":null}"));
    }

    void initReportsTheSpeechLibrary() {
        // Has to come before init, which takes no options and so cannot be told the program the
        // way the other cases tell the worker.
        SherpaAsrIsolate::setWorkerProgram(workerProgram());
        auto started = SherpaService::instance().init();
        const auto version = waitFor(started);
        QVERIFY2(version.ok(), qPrintable(version.error()));
        QCOMPARE(version.value(), QString("1.13.8"));
    }

    // The whole road: installed model files, the real recogniser in its worker, the matcher.
    void speechMovesTheReadPosition() {
        auto requested = SherpaService::instance().getDefaultRecognizerConfigJson();
        const auto config = waitFor(requested);
        QVERIFY(config.ok());
        SherpaAsrIsolateOptions options;
        options.program = workerProgram();
        SherpaAsrIsolate asr(nullptr, options);
        auto started = asr.start(config.value());
        QVERIFY(waitFor(started).ok());

        const QString tokens = tinyTokens();
        // Two units of tokens, a comma, five more units, then four units of Latin text and spaces.
        // The first seven units of tokens thus end at raw offset 8 and the eighth at 13, so the
        // matcher has to step over both insertions.
        const QString script = tokens.left(2) + "，" + tokens.mid(2, 5) + " OK " + tokens.mid(7);
        PrompterTextAlgorithm matcher(script, 12);
        QString last;
        // Connected before the spy below. Qt calls slots in the order of connection, so once the
        // spy holds an event the matcher has already handled it.
        connect(&asr, &SherpaAsrIsolate::asrEvent, this, [&](const SherpaAsrEvent &event) {
            matcher.matchGroups(event.text);
            last = event.text;
        });
        QSignalSpy events(&asr, &SherpaAsrIsolate::asrEvent);
        // The endpoint awaited below depends on silence after speech (rule2 in the configuration
        // is 1.7), which the long last stretch supplies.
        const QByteArray pcm = silence(300) + tone(400) + silence(2500);
        // Sends 3200 bytes at a time, that is 1600 samples or a tenth of a second at 16 kHz. The
        // last piece may be shorter, since mid stops at the end of the data.
        for (qsizetype at = 0; at < pcm.size(); at += 3200)
            asr.sendPcm(pcm.mid(at, 3200));
        // The last event must be the endpoint, so the text compared below is final and not a
        // partial one.
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty() &&
                                     events.last().at(0).value<SherpaAsrEvent>().kind ==
                                         SherpaAsrEventKind::endpoint,
                                 20000);
        // Spoken up to the last recognised character (a text one unit longer than the one
        // before it is skipped, so the mark may stay one short).
        const int spokenEnd = int(script.indexOf(last.back())) + 1;
        QVERIFY2(matcher.position() == spokenEnd || matcher.position() == spokenEnd - 1,
                 qPrintable(QString("%1 %2 %3").arg(last).arg(matcher.position()).arg(spokenEnd)));
        // Rules out a pass after hardly any speech: offsets above 9 lie beyond the first seven
        // units of tokens, past the comma and into the Latin insertion or farther.
        QVERIFY(matcher.position() > 9);
        // The lambda refers to matcher and last, which are destroyed before asr, so the worker is
        // stopped while both still exist.
        QVERIFY(waitFor(asr.stop()).ok());
    }

private:
    // Lives for one case at a time: made in init and removed in cleanup, together with the assets
    // and the installed model files.
    std::unique_ptr<TestFolders> folders_;
};

// The core application supplies the event loop in which requests finish and worker events arrive;
// no display is needed.
QTEST_GUILESS_MAIN(TestSherpaService)
#include "tst_sherpa_service.moc"
