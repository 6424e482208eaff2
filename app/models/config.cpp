/*
 * Reads the server settings from JSON and writes them back, keeping three groups of keys apart.
 * Those in kWrittenFields go both ways, the voice-search bot id is read but left out of the
 * output, and those in kDroppedTextKeys are read and then discarded. Reading a reply and writing
 * it again therefore does not give back its full set of keys.
 */
#include "models/config.h"

#include "models/record_fields.h"

namespace {
// Written by toJson in this order.
const RecordField<Config> kWrittenFields[] = {
    {"privacy", &Config::privacy},
    {"personalinfo_collection", &Config::personalinfoCollection},
    {"sdk_list", &Config::sdkList},
    {"user_agreement", &Config::userAgreement},
    {"voice_share_url", &Config::voiceShareUrl},
    {"app_share_url", &Config::appShareUrl},
    {"auth_video_url", &Config::authVideoUrl},
    {"mul_task_video_url", &Config::mulTaskVideoUrl},
    {"ai_video_url", &Config::aiVideoUrl},
    {"remote_control_url", &Config::remoteControlUrl},
    {"ios_ai_video_url", &Config::iosAiVideoUrl},
    {"numberOfCharactersToCut", &Config::numberOfCharactersToCut},
    {"standardDistance", &Config::standardDistance},
    {"voice_add_url", &Config::voiceAddUrl},
    {"voice_find_url", &Config::voiceFindUrl},
    {"socket_url", &Config::socketUrl},
    {"kf_url", &Config::kfUrl},
    {"autorun_premission_url", &Config::autorunPremissionUrl},
    {"notice_premission_url", &Config::noticePremissionUrl},
    {"backrun_premission_url", &Config::backrunPremissionUrl},
    {"xiaomi_backrun_premission_url", &Config::xiaomiBackrunPremissionUrl},
    {"dialogue_blacklist", &Config::dialogueBlacklist},
    {"ios_local_audio", &Config::iosLocalAudio},
};

// Settings of the phone apps and of tutorials this program does not show: checked, not kept.
const char *const kDroppedTextKeys[] = {
    "board_constant_speed",
    "board_ai_local",
    "board_ai_remote",
    "pc_app_download_url",
    "pc_app_download_video_url",
    "video_to_text_video_url",
    "audio_to_text_video_url",
    "yule_board_video_url",
    "yule_word_video_url",
    "yule_word_ios_video_url",
    "document_to_text_video_url",
    "how_share_word_video_url",
    "yule_custom_content_video_url",
    "yule_custom_content_ios_video_url",
    "pc_edit_video_url",
    "yule_remote_control_android_video_url",
    "yule_remote_control_ios_video_url",
    "yule_pop_video_url",
    "yule_voice_search_video_url",
    "remote_new_android_video_url",
    "remote_new_ios_video_url",
};
} // namespace

Result<Config> Config::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("Config"));
    Config config;
    record_fields::read<Config>(in, config, kWrittenFields);
    // Read outside the table because toJson writes the whole table: a row there would put the bot
    // id into the output.
    config.aiVoiceSearchBotid = in.text(QStringLiteral("ai_voice_search_botid"));
    // The returned text is thrown away; the call is made so that the reader sees the value. It has
    // to run before finish, which closes the reading and gives the Result.
    for (const char *key : kDroppedTextKeys)
        in.text(QString::fromLatin1(key));
    return in.finish(std::move(config));
}

OrderedJsonObject Config::toJson() const {
    OrderedJsonObject out;
    record_fields::write<Config>(out, *this, kWrittenFields);
    return out;
}
