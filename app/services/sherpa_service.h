#pragma once

#include "core/async/future.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

struct SherpaModelAssets {
    static const QString encoder;
    static const QString decoder;
    static const QString joiner;
    static const QString tokens;
};

// The recogniser's start-up and configuration, each computed once per run and shared by every
// board; a failure is kept too, so later requests fail the same way without copying again.
class SherpaService : public QObject {
    Q_OBJECT
public:
    static SherpaService &instance();

    // Checks once that the recogniser worker and the speech library can be run (the worker
    // reports the library's version); yields that version.
    Future<QString> init();
    // The online recogniser configuration in its JSON form; installs the model files on the
    // first call.
    Future<QJsonObject> getDefaultRecognizerConfigJson();

    // The model files of a configuration that are not there (missing or empty), in the order
    // encoder, decoder, joiner, tokens. Checked at every start: the user may put the files
    // into the model folder, or remove them, while the program runs.
    static QStringList missingModelFiles(const QJsonObject &config);

    // Forgets both memoised results (tests).
    void resetForTests();

private:
    SherpaService() = default;
    std::optional<Future<QString>> init_;
    std::optional<Future<QJsonObject>> config_;
};

// Installs the four model files in the order encoder, decoder, joiner, tokens and yields the
// model part of the configuration.
Future<QJsonObject> getOnlineModelConfig();

// The one-line summary of a configuration map that the board writes into its log lines.
QString _summarizeAsrConfig(const QJsonObject &config);
