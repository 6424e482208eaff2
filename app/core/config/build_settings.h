#pragma once

#include <QString>

// The addresses and credentials of the outside services. Defaults come from the build
// (CMake cache values NORVA_*); at run time the JSON file named in NORVA_SETTINGS_FILE, or
// "norva_settings.json" beside the executable, overrides them (keys in lower case: "api_host"),
// and an environment variable NORVA_<NAME> overrides both, so tests and the demo can point the
// program at the local stand-in service. Credentials are never logged.
struct BuildSettings {
    QString apiHost;      // host[:port] of the service API and its event streams (HTTPS)
    QString relayHost;    // host[:port] of the remote-control relay (WSS)
    QString botHost;      // host[:port] of the chat-bot API (HTTPS)
    QString ocrUploadUrl; // full HTTPS address of the image-recognition upload
    QString ocrAppId;
    QString dictationHost; // host[:port] of the dictation service (WSS)
    QString dictationAppId;
    QString dictationApiKey;
    QString dictationApiSecret;
    QString decipherKey;
    QString agreementHost; // host[:port] of the user agreement and privacy pages (HTTPS)
    // The chat bot that answers the interaction board's questions when the server settings
    // name none ("ai_voice_search_botid").
    QString voiceSearchBotId;
    QString buildNumber;
    QString versionText;
    // A PEM file of extra certificate authorities to trust beside the system's (the stand-in's
    // test CA). Certificate checking itself is never switched off.
    QString extraCaFile;
    // A route to open right after start ("/recover", "/board/3?mode=board"), through the same
    // sign-in redirect as any navigation; the demo and the window tests use it.
    QString startLocation;

    static const BuildSettings &instance();
    // Reloads from the build defaults, the environment and the settings file (tests).
    static void reload();
};
