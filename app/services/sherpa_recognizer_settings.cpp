/*
 * Converts the recogniser settings between a flat struct and the nested JSON that travels to the
 * worker. fromJson starts from the struct's defaults, walks the nested objects with one reader per
 * object, and decides about errors only at the end. toJson writes the same keys back, so a new
 * setting has to be added to both, under the same key and in the same object.
 */
#include "services/sherpa_recognizer_settings.h"

#include "core/json/json_reader.h"

namespace {

// Runs read on the object under key, or skips it when the reader gives none, which leaves the
// fields of that group at their defaults. The callers here ignore the returned bool; failures
// travel through the readers and through the shared error text in fromJson.
template <typename Read> bool nested(JsonReader &reader, const QString &key, Read read) {
    const auto object = reader.object(key);
    if (!object)
        return true;
    return read(*object);
}

} // namespace

Result<SherpaRecognizerSettings> SherpaRecognizerSettings::fromJson(const QJsonObject &json) {
    SherpaRecognizerSettings s;
    JsonReader r(json, QStringLiteral("OnlineRecognizerConfig"));
    QString error;
    // Gives the object a reader of its own, whose name identifies the place in error texts, and
    // lets fill copy values into s. The inner reader's error is not passed on to the enclosing
    // reader, so it is saved in error, and only the first one is kept. An enclosing reader is
    // checked after its fill has run, so a failure in "model.transducer" is recorded ahead of one
    // in "model" itself.
    auto readNested = [&error](const QJsonObject &object, const QString &name, auto fill) {
        JsonReader inner(object, name);
        fill(inner);
        if (!inner.ok() && error.isEmpty())
            error = inner.error();
        return inner.ok();
    };
    nested(r, QStringLiteral("feat"), [&](const QJsonObject &o) {
        return readNested(o, QStringLiteral("feat"), [&](JsonReader &f) {
            // The second argument is the field's current value, here still the struct's default,
            // which the reader gets as the fallback.
            s.sampleRate = int(f.integer(QStringLiteral("sampleRate"), s.sampleRate));
            s.featureDim = int(f.integer(QStringLiteral("featureDim"), s.featureDim));
        });
    });
    nested(r, QStringLiteral("model"), [&](const QJsonObject &o) {
        return readNested(o, QStringLiteral("model"), [&](JsonReader &m) {
            nested(m, QStringLiteral("transducer"), [&](const QJsonObject &t) {
                return readNested(t, QStringLiteral("model.transducer"), [&](JsonReader &x) {
                    s.encoder = x.text(QStringLiteral("encoder"));
                    s.decoder = x.text(QStringLiteral("decoder"));
                    s.joiner = x.text(QStringLiteral("joiner"));
                });
            });
            nested(m, QStringLiteral("paraformer"), [&](const QJsonObject &t) {
                return readNested(t, QStringLiteral("model.paraformer"), [&](JsonReader &x) {
                    s.paraformerEncoder = x.text(QStringLiteral("encoder"));
                    s.paraformerDecoder = x.text(QStringLiteral("decoder"));
                });
            });
            // For model families described by a single file: single("nemoCtc", s.nemoCtcModel)
            // reads model.nemoCtc.model and reports errors under "model.nemoCtc". The inner
            // lambdas run before single returns, so holding key and target by reference is valid;
            // they must not be stored for later.
            auto single = [&](const QString &key, QString &target) {
                nested(m, key, [&](const QJsonObject &t) {
                    return readNested(t, QStringLiteral("model.") + key, [&](JsonReader &x) {
                        target = x.text(QStringLiteral("model"));
                    });
                });
            };
            single(QStringLiteral("zipformer2Ctc"), s.zipformer2CtcModel);
            single(QStringLiteral("nemoCtc"), s.nemoCtcModel);
            single(QStringLiteral("toneCtc"), s.toneCtcModel);
            s.tokens = m.text(QStringLiteral("tokens"));
            s.numThreads = int(m.integer(QStringLiteral("numThreads"), s.numThreads));
            s.provider = m.text(QStringLiteral("provider"), s.provider);
            s.debug = m.boolean(QStringLiteral("debug"), s.debug);
            s.modelType = m.text(QStringLiteral("modelType"));
            s.modelingUnit = m.text(QStringLiteral("modelingUnit"));
            s.bpeVocab = m.text(QStringLiteral("bpeVocab"));
        });
    });
    s.decodingMethod = r.text(QStringLiteral("decodingMethod"), s.decodingMethod);
    s.maxActivePaths = int(r.integer(QStringLiteral("maxActivePaths"), s.maxActivePaths));
    s.enableEndpoint = r.boolean(QStringLiteral("enableEndpoint"), s.enableEndpoint);
    s.rule1MinTrailingSilence =
        r.real(QStringLiteral("rule1MinTrailingSilence"), s.rule1MinTrailingSilence);
    s.rule2MinTrailingSilence =
        r.real(QStringLiteral("rule2MinTrailingSilence"), s.rule2MinTrailingSilence);
    s.rule3MinUtteranceLength =
        r.real(QStringLiteral("rule3MinUtteranceLength"), s.rule3MinUtteranceLength);
    s.hotwordsFile = r.text(QStringLiteral("hotwordsFile"));
    s.hotwordsScore = r.real(QStringLiteral("hotwordsScore"), s.hotwordsScore);
    nested(r, QStringLiteral("ctcFstDecoderConfig"), [&](const QJsonObject &o) {
        return readNested(o, QStringLiteral("ctcFstDecoderConfig"), [&](JsonReader &c) {
            s.ctcFstGraph = c.text(QStringLiteral("graph"));
            s.ctcFstMaxActive = int(c.integer(QStringLiteral("maxActive"), s.ctcFstMaxActive));
        });
    });
    // These are the top-level rule files; the "hr" object below has a "ruleFsts" key of its own,
    // which goes into hrRuleFsts.
    s.ruleFsts = r.text(QStringLiteral("ruleFsts"));
    s.ruleFars = r.text(QStringLiteral("ruleFars"));
    s.blankPenalty = r.real(QStringLiteral("blankPenalty"), s.blankPenalty);
    nested(r, QStringLiteral("hr"), [&](const QJsonObject &o) {
        return readNested(o, QStringLiteral("hr"), [&](JsonReader &h) {
            s.hrDictDir = h.text(QStringLiteral("dictDir"));
            s.hrLexicon = h.text(QStringLiteral("lexicon"));
            s.hrRuleFsts = h.text(QStringLiteral("ruleFsts"));
        });
    });
    // The outer reader's error wins: if both a top-level key and a nested object failed, only the
    // top-level error is returned, even when the nested one was met first. In either case the
    // partly filled s is discarded.
    if (!r.ok())
        return fail(r.error());
    if (!error.isEmpty())
        return fail(error);
    return s;
}

// Writes every field, including empty strings, so the result has the same shape whatever model
// family is in use. SherpaService relies on this when it takes the "model" object out of one
// result and puts it into another.
QJsonObject SherpaRecognizerSettings::toJson() const {
    const QJsonObject model{
        {"transducer", QJsonObject{{"encoder", encoder}, {"decoder", decoder}, {"joiner", joiner}}},
        {"paraformer", QJsonObject{{"encoder", paraformerEncoder}, {"decoder", paraformerDecoder}}},
        {"zipformer2Ctc", QJsonObject{{"model", zipformer2CtcModel}}},
        {"nemoCtc", QJsonObject{{"model", nemoCtcModel}}},
        {"toneCtc", QJsonObject{{"model", toneCtcModel}}},
        {"tokens", tokens},
        {"numThreads", numThreads},
        {"provider", provider},
        {"debug", debug},
        {"modelType", modelType},
        {"modelingUnit", modelingUnit},
        {"bpeVocab", bpeVocab},
    };
    return QJsonObject{
        {"feat", QJsonObject{{"sampleRate", sampleRate}, {"featureDim", featureDim}}},
        {"model", model},
        {"decodingMethod", decodingMethod},
        {"maxActivePaths", maxActivePaths},
        {"enableEndpoint", enableEndpoint},
        {"rule1MinTrailingSilence", rule1MinTrailingSilence},
        {"rule2MinTrailingSilence", rule2MinTrailingSilence},
        {"rule3MinUtteranceLength", rule3MinUtteranceLength},
        {"hotwordsFile", hotwordsFile},
        {"hotwordsScore", hotwordsScore},
        {"ctcFstDecoderConfig",
         QJsonObject{{"graph", ctcFstGraph}, {"maxActive", ctcFstMaxActive}}},
        {"ruleFsts", ruleFsts},
        {"ruleFars", ruleFars},
        {"blankPenalty", blankPenalty},
        {"hr",
         QJsonObject{{"dictDir", hrDictDir}, {"lexicon", hrLexicon}, {"ruleFsts", hrRuleFsts}}},
    };
}
