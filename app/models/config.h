#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

// The server settings; every kept value is text.
struct Config {
    QString privacy;                // privacy policy page
    QString personalinfoCollection; // list of collected personal information
    QString sdkList;                // list of outside components
    QString userAgreement;
    QString voiceShareUrl;
    QString appShareUrl;
    QString authVideoUrl;
    QString mulTaskVideoUrl;
    QString aiVideoUrl;
    QString remoteControlUrl;
    QString iosAiVideoUrl;
    QString numberOfCharactersToCut; // decimal text: the matcher's window size
    QString standardDistance;        // decimal text
    QString voiceAddUrl;             // absolute address of the transcription upload
    QString voiceFindUrl;            // absolute address of the transcription status query
    QString socketUrl;
    QString kfUrl; // customer-service picture
    QString autorunPremissionUrl;
    QString noticePremissionUrl;
    QString backrunPremissionUrl;
    QString xiaomiBackrunPremissionUrl;
    QString dialogueBlacklist;
    QString iosLocalAudio;
    QString aiVoiceSearchBotid; // chat bot of the voice search; not written by toJson

    static Result<Config> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
