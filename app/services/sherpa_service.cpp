/*
 * Prepares what recognition needs before a session starts: it proves that the worker program runs,
 * installs the model files and builds the default configuration. Each result is stored as a future
 * before its work begins, so calls made in the meantime join the same run instead of starting
 * another. The remaining functions only read a configuration, to find absent model files or to
 * describe it in a log line.
 */
#include "services/sherpa_service.h"

#include "core/json/ordered_json.h"
#include "core/utils/log_utils.h"
#include "core/utils/tool.h"
#include "services/sherpa_asr_isolate.h"
#include "services/sherpa_recognizer_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include <memory>

namespace {
// Must stay above the asset names below: they are built from it during static initialisation,
// which follows the order of definition within one source file.
const QString kModelFolder =
    QStringLiteral("assets/icefall-asr-zipformer-streaming-wenetspeech-20230615");
}

const QString SherpaModelAssets::encoder =
    kModelFolder + "/exp/encoder-epoch-12-avg-4-chunk-16-left-128.int8.onnx";
const QString SherpaModelAssets::decoder =
    kModelFolder + "/exp/decoder-epoch-12-avg-4-chunk-16-left-128.onnx";
const QString SherpaModelAssets::joiner =
    kModelFolder + "/exp/joiner-epoch-12-avg-4-chunk-16-left-128.onnx";
const QString SherpaModelAssets::tokens = kModelFolder + "/data/lang_char/tokens.txt";

// The object is created on first use and never deleted, so no destructor runs at program exit.
// Being a QObject, it belongs to the thread that makes the first call.
SherpaService &SherpaService::instance() {
    static SherpaService *service = new SherpaService;
    return *service;
}

// Drops only the stored futures. A probe or an installation already under way carries on and
// completes the future its callers hold, while the next request starts afresh.
void SherpaService::resetForTests() {
    init_.reset();
    config_.reset();
}

Future<QString> SherpaService::init() {
    if (init_)
        return *init_;
    // Stored before the process starts, so a second call returns this same pending future. The
    // handlers complete it through the copy in done.
    init_ = Future<QString>();
    Future<QString> done = *init_;
    auto *probe = new QProcess(this);
    const QString program = SherpaAsrIsolate::workerProgram();
    // Only a failed start is handled here, because QProcess emits no finished signal in that case.
    // After a crash finished does follow, and reporting both would complete the future twice.
    connect(probe, &QProcess::errorOccurred, this,
            [probe, done, program](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                const QString why = QStringLiteral("the recogniser worker \"%1\" cannot be run: %2")
                                        .arg(program, probe->errorString());
                LogUtils::e(QStringLiteral("[SherpaService] ") + why);
                done.complete(fail(why));
                probe->deleteLater();
            });
    connect(probe, &QProcess::finished, this,
            [probe, done](int exitCode, QProcess::ExitStatus status) {
                const QString version = QString::fromUtf8(probe->readAllStandardOutput()).trimmed();
                probe->deleteLater();
                // An empty version counts as failure even with exit code 0: when the library's
                // version call throws, the worker prints just a newline, which is trimmed to
                // nothing.
                if (status != QProcess::NormalExit || exitCode != 0 || version.isEmpty()) {
                    const QString why = QStringLiteral("the speech library could not be loaded by "
                                                       "the recogniser worker (exit code %1)")
                                            .arg(exitCode);
                    LogUtils::e(QStringLiteral("[SherpaService] ") + why);
                    done.complete(fail(why));
                    return;
                }
                LogUtils::i(QStringLiteral("[SherpaService] speech library %1").arg(version));
                done.complete(version);
            });
    // Started after both connections are made, so an error raised during the start is not missed.
    probe->start(program, {QStringLiteral("--version")});
    return done;
}

// Copies the files strictly one after another, because the position of each path in the shared
// list tells which file it is. The outcome of the whole chain arrives in the final then, which
// completes model.
Future<QJsonObject> getOnlineModelConfig() {
    QObject *context = QCoreApplication::instance();
    auto paths = std::make_shared<QStringList>();
    // Builds a step that ignores its argument, so the same form serves for the direct first call
    // with Unit{} and as a continuation of the previous copy. paths is shared because the steps
    // run after this function has returned.
    auto install = [paths, context](const QString &asset) {
        return [paths, context, asset](const auto &) {
            return Tool::copyAssetFile(asset).andThen<Unit>(context, [paths](const QString &path) {
                paths->append(path);
                return Future<Unit>::ready(Unit{});
            });
        };
    };
    Future<QJsonObject> model;
    install(SherpaModelAssets::encoder)(Unit{})
        .andThen<Unit>(context, install(SherpaModelAssets::decoder))
        .andThen<Unit>(context, install(SherpaModelAssets::joiner))
        .andThen<Unit>(context, install(SherpaModelAssets::tokens))
        .then(context, [paths, model](const Result<Unit> &done) {
            if (!done.ok()) {
                model.complete(fail(done.error()));
                return;
            }
            SherpaRecognizerSettings settings;
            // The indexes follow the chain above: 0 encoder, 1 decoder, 2 joiner, 3 tokens. Adding
            // or moving a copy there shifts them.
            settings.encoder = paths->at(0);
            settings.decoder = paths->at(1);
            settings.joiner = paths->at(2);
            settings.tokens = paths->at(3);
            model.complete(settings.toJson().value(QStringLiteral("model")).toObject());
        });
    return model;
}

Future<QJsonObject> SherpaService::getDefaultRecognizerConfigJson() {
    if (config_)
        return *config_;
    config_ = Future<QJsonObject>();
    Future<QJsonObject> done = *config_;
    getOnlineModelConfig().then(this, [done](const Result<QJsonObject> &model) {
        if (!model.ok()) {
            LogUtils::e(QStringLiteral("[SherpaService] 模型文件安装失败: ") + model.error());
            done.complete(fail(model.error()));
            return;
        }
        // The defaults supply everything outside "model"; the insert replaces the whole "model"
        // object, with no merging. No key is lost, since the installed one was also written by
        // toJson.
        QJsonObject config = SherpaRecognizerSettings().toJson();
        config.insert(QStringLiteral("model"), model.value());
        done.complete(config);
    });
    return done;
}

// Looks at the transducer files and tokens only. A path absent from the configuration is read as
// an empty string and listed as such, so an empty configuration yields four empty entries, not an
// empty list.
QStringList SherpaService::missingModelFiles(const QJsonObject &config) {
    const QJsonObject model = config.value(QStringLiteral("model")).toObject();
    const QJsonObject transducer = model.value(QStringLiteral("transducer")).toObject();
    const QStringList files = {transducer.value(QStringLiteral("encoder")).toString(),
                               transducer.value(QStringLiteral("decoder")).toString(),
                               transducer.value(QStringLiteral("joiner")).toString(),
                               model.value(QStringLiteral("tokens")).toString()};
    QStringList missing;
    for (const QString &file : files) {
        const QFileInfo info(file);
        // A directory with the right name counts as missing, and so does a file of zero bytes.
        if (file.isEmpty() || !info.isFile() || info.size() == 0)
            missing << file;
    }
    return missing;
}

QString _summarizeAsrConfig(const QJsonObject &config) {
    const QJsonObject model = config.value(QStringLiteral("model")).toObject();
    const QJsonObject transducer = model.value(QStringLiteral("transducer")).toObject();
    const QJsonObject ctc = model.value(QStringLiteral("zipformer2Ctc")).toObject();
    // Turns an absent key into null, so the summary has the same keys for each configuration;
    // without a "model" object, for instance, provider and tokens are null.
    auto read = [](const QJsonObject &from, const char *key) {
        const QJsonValue value = from.value(QLatin1String(key));
        return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
    };
    // Keeps the keys in the order of insertion, whereas QJsonObject would sort them by name.
    OrderedJsonObject summary;
    summary.insert("decodingMethod", read(config, "decodingMethod"));
    summary.insert("enableEndpoint", read(config, "enableEndpoint"));
    summary.insert("rule1", read(config, "rule1MinTrailingSilence"));
    summary.insert("rule2", read(config, "rule2MinTrailingSilence"));
    summary.insert("rule3", read(config, "rule3MinUtteranceLength"));
    summary.insert("provider", read(model, "provider"));
    summary.insert("numThreads", read(model, "numThreads"));
    summary.insert("debug", read(model, "debug"));
    summary.insert("modelType", read(model, "modelType"));
    summary.insert("tokens", read(model, "tokens"));
    summary.insert("encoder", read(transducer, "encoder"));
    summary.insert("decoder", read(transducer, "decoder"));
    summary.insert("joiner", read(transducer, "joiner"));
    summary.insert("ctcModel", read(ctc, "model"));
    return QString::fromUtf8(summary.toJson());
}
