/*
 * Holds the online recogniser's settings as plain values with defaults, so a default-constructed
 * object lacks only the model file paths. fromJson and toJson carry it across the process
 * boundary.
 */
#pragma once

#include "core/async/result.h"

#include <QJsonObject>
#include <QString>

// The online recogniser's configuration in the JSON form the recogniser worker receives
// (camelCase keys, nested "feat", "model", "ctcFstDecoderConfig" and "hr" objects).
struct SherpaRecognizerSettings {
    int sampleRate = 16000;
    int featureDim = 80;
    // Paths of the model files; the default configuration fills in only encoder, decoder, joiner
    // and tokens, and the other families stay empty.
    QString encoder;
    QString decoder;
    QString joiner;
    QString paraformerEncoder;
    QString paraformerDecoder;
    QString zipformer2CtcModel;
    QString nemoCtcModel;
    QString toneCtcModel;
    QString tokens;
    int numThreads = 1;
    QString provider = QStringLiteral("cpu");
    bool debug = true;
    QString modelType = QStringLiteral("zipformer2");
    QString modelingUnit;
    QString bpeVocab;
    QString decodingMethod = QStringLiteral("greedy_search");
    int maxActivePaths = 4;
    bool enableEndpoint = true;
    // Seconds. Rules 1 and 2 end an utterance after trailing silence, rule 3 by its length; the
    // worker narrows them to float.
    double rule1MinTrailingSilence = 2.9;
    double rule2MinTrailingSilence = 1.7;
    double rule3MinUtteranceLength = 24;
    QString hotwordsFile;
    double hotwordsScore = 1.5;
    QString ctcFstGraph;
    int ctcFstMaxActive = 3000;
    QString ruleFsts;
    QString ruleFars;
    double blankPenalty = 0;
    QString hrDictDir;
    QString hrLexicon;
    QString hrRuleFsts;

    static Result<SherpaRecognizerSettings> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
