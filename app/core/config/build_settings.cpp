/*
 * Fills the settings in three layers, each overriding the one before: build defaults, the JSON
 * file, then environment variables. One table drives all three, so a setting missing from it is
 * never filled. The result is loaded on first use and kept until reload().
 */
#include "core/config/build_settings.h"

#include "build_settings_defaults.h"
#include "core/json/json_reader.h"
#include "core/utils/log_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
// Ties a setting's name to the member that holds it. The pointer to member lets the loops below
// assign any setting without naming it.
struct Field {
    const char *name;
    QString BuildSettings::*member;
    const char *fallback;
};

const Field kFields[] = {
    {"API_HOST", &BuildSettings::apiHost, NORVA_DEFAULT_API_HOST},
    {"RELAY_HOST", &BuildSettings::relayHost, NORVA_DEFAULT_RELAY_HOST},
    {"BOT_HOST", &BuildSettings::botHost, NORVA_DEFAULT_BOT_HOST},
    {"VOICE_SEARCH_BOT_ID", &BuildSettings::voiceSearchBotId, NORVA_DEFAULT_VOICE_SEARCH_BOT_ID},
    {"OCR_UPLOAD_URL", &BuildSettings::ocrUploadUrl, NORVA_DEFAULT_OCR_UPLOAD_URL},
    {"OCR_APP_ID", &BuildSettings::ocrAppId, NORVA_DEFAULT_OCR_APP_ID},
    {"DICTATION_HOST", &BuildSettings::dictationHost, NORVA_DEFAULT_DICTATION_HOST},
    {"DICTATION_APP_ID", &BuildSettings::dictationAppId, NORVA_DEFAULT_DICTATION_APP_ID},
    {"DICTATION_API_KEY", &BuildSettings::dictationApiKey, NORVA_DEFAULT_DICTATION_API_KEY},
    {"DICTATION_API_SECRET", &BuildSettings::dictationApiSecret,
     NORVA_DEFAULT_DICTATION_API_SECRET},
    {"DECIPHER_KEY", &BuildSettings::decipherKey, NORVA_DEFAULT_DECIPHER_KEY},
    {"AGREEMENT_HOST", &BuildSettings::agreementHost, NORVA_DEFAULT_AGREEMENT_HOST},
    {"BUILD_NUMBER", &BuildSettings::buildNumber, NORVA_DEFAULT_BUILD_NUMBER},
    {"VERSION_TEXT", &BuildSettings::versionText, NORVA_DEFAULT_VERSION_TEXT},
    {"EXTRA_CA_FILE", &BuildSettings::extraCaFile, ""},
    {"START_LOCATION", &BuildSettings::startLocation, ""},
};

// A path named in the environment wins. The place beside the executable needs the application
// object, so before that exists the result is empty and the file layer is skipped.
QString settingsFilePath() {
    const QString named = qEnvironmentVariable("NORVA_SETTINGS_FILE");
    if (!named.isEmpty())
        return named;
    if (!QCoreApplication::instance())
        return {};
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("norva_settings.json"));
}

// The file names settings by their lower-case names ("api_host").
void applyFile(BuildSettings &settings) {
    const QString path = settingsFilePath();
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogUtils::w(QStringLiteral("settings file unreadable: %1").arg(path));
        return;
    }
    const Result<QJsonObject> parsed = parseJsonObject(file.readAll());
    if (!parsed.ok()) {
        LogUtils::w(QStringLiteral("settings file %1 ignored: %2").arg(path, parsed.error()));
        return;
    }
    JsonReader reader(parsed.value(), QStringLiteral("settings"));
    // Values are read into a copy that replaces the settings only if the whole file was read
    // without error. One bad entry thus leaves the earlier values untouched, instead of mixing
    // half a file with the defaults.
    BuildSettings updated = settings;
    for (const Field &field : kFields) {
        // The table's "API_HOST" is looked up as "api_host".
        const QString key = QString::fromLatin1(field.name).toLower();
        updated.*field.member = reader.text(key, settings.*field.member);
    }
    if (!reader.ok()) {
        LogUtils::w(QStringLiteral("settings file %1 ignored: %2").arg(path, reader.error()));
        return;
    }
    settings = updated;
}

BuildSettings load() {
    BuildSettings settings;
    for (const Field &field : kFields)
        settings.*field.member = QString::fromUtf8(field.fallback);
    applyFile(settings);
    for (const Field &field : kFields) {
        // The table's "API_HOST" is read from NORVA_API_HOST. The test is whether the variable is
        // set, not whether it has text, so an empty variable can blank a value that came from the
        // file.
        const QByteArray variable = QByteArray("NORVA_") + field.name;
        if (qEnvironmentVariableIsSet(variable.constData()))
            settings.*field.member = qEnvironmentVariable(variable.constData());
    }
    return settings;
}

// The first call fixes the values. If it comes before the application object exists and
// NORVA_SETTINGS_FILE is not set, the file beside the executable is not consulted until reload().
BuildSettings &current() {
    static BuildSettings settings = load();
    return settings;
}
} // namespace

const BuildSettings &BuildSettings::instance() {
    return current();
}

// Assigns into the same object, so references obtained from instance() stay valid and show the new
// values.
void BuildSettings::reload() {
    current() = load();
}
