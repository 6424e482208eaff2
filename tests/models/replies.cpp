/*
 * Supplies sample JSON as byte strings, with flat replies as constants and nested ones joined from
 * them by functions. The values also act as type samples: kindOf takes the expected type of a key
 * from them, so adding quotes or a fraction changes what the tests demand. Some ids and texts are
 * compared literally by tests as well. The joined replies are built on each call, so they must not
 * be requested by a static initializer in another source file, which could run before these
 * constants exist.
 */
#include "replies.h"

namespace replies {

// The fractions in 52.5, 1024.5 and 512.25 mark those keys as reals, while month_init with 30
// counts as an integer. Rounding 52.5 to 52 would make the 1.5 probe a value that month_total has
// to reject.
const QByteArray kUser = R"({
    "id": 10234, "nickname": "小敏直播间", "phone": "13800138000",
    "avatar": "https://cdn.example.test/avatar/10234.png",
    "create_time": "2024-03-01 10:12:45", "update_time": "2024-05-20 08:00:00",
    "login_time": "2024-05-20 08:00:00", "status": 1, "total": 120, "income": 0, "expand": 0,
    "openid": "o6_bmjrPTlm6_2sgVt7hMZOPfL2M", "month_total": 52.5, "month_init": 30,
    "fresh_time": "2024-05-01 00:00:00", "channel": "pc", "storage_total": 1024.5,
    "storage_init": 512.25, "regcode": "R8H2K", "gender": 2,
    "password": "e14fcd72fc01736928c70c08a0328de5",
    "my_dialogue_status": 1, "sys_dialogue_status": 0, "switch_status": 1, "is_reg": 0
})";

// kUser is a complete object, so it can stand directly after "user":, and the text that follows
// must begin with a comma.
QByteArray userInfoReply() {
    return R"({"user":)" + kUser +
           R"(,"token":"c1a2f3e4-5b6d-7e8f-9a0b-1c2d3e4f5a6b","deviceName":"DESKTOP-7Q2L","deviceId":"pc-4f9e2a"})";
}

// Numbers and switches are quoted here, such as "12", "0.6" and "1", so these keys count as text.
// Without the quotes the tests would expect an integer or a real and reject strings.
const QByteArray kConfig = R"({
    "privacy": "https://www.example.test/privacy.html",
    "personalinfo_collection": "https://www.example.test/collect.html",
    "sdk_list": "https://www.example.test/sdk.html",
    "user_agreement": "https://www.example.test/agreement.html",
    "voice_share_url": "https://www.example.test/share/voice", "app_share_url": "https://www.example.test/app",
    "auth_video_url": "https://cdn.example.test/v/auth.mp4", "mul_task_video_url": "https://cdn.example.test/v/mul.mp4",
    "ai_video_url": "https://cdn.example.test/v/ai.mp4", "remote_control_url": "https://cdn.example.test/v/remote.mp4",
    "ios_ai_video_url": "https://cdn.example.test/v/ios_ai.mp4",
    "numberOfCharactersToCut": "12", "standardDistance": "0.6",
    "voice_add_url": "https://asr.example.test/add", "voice_find_url": "https://asr.example.test/find",
    "socket_url": "wss://relay.example.test/socket", "kf_url": "https://cdn.example.test/kf.png",
    "autorun_premission_url": "https://www.example.test/p/autorun", "notice_premission_url": "https://www.example.test/p/notice",
    "backrun_premission_url": "https://www.example.test/p/backrun",
    "xiaomi_backrun_premission_url": "https://www.example.test/p/xiaomi",
    "dialogue_blacklist": "违禁词,极限词", "ios_local_audio": "1", "ai_voice_search_botid": "7392018844",
    "board_constant_speed": "1", "board_ai_local": "1", "board_ai_remote": "0",
    "pc_app_download_url": "https://www.example.test/pc", "pc_app_download_video_url": "https://cdn.example.test/v/pc.mp4",
    "video_to_text_video_url": "https://cdn.example.test/v/v2t.mp4", "audio_to_text_video_url": "https://cdn.example.test/v/a2t.mp4",
    "yule_board_video_url": "https://cdn.example.test/v/yb.mp4", "yule_word_video_url": "https://cdn.example.test/v/yw.mp4",
    "yule_word_ios_video_url": "https://cdn.example.test/v/ywi.mp4", "document_to_text_video_url": "https://cdn.example.test/v/d2t.mp4",
    "how_share_word_video_url": "https://cdn.example.test/v/share.mp4",
    "yule_custom_content_video_url": "https://cdn.example.test/v/ycc.mp4",
    "yule_custom_content_ios_video_url": "https://cdn.example.test/v/ycci.mp4", "pc_edit_video_url": "https://cdn.example.test/v/edit.mp4",
    "yule_remote_control_android_video_url": "https://cdn.example.test/v/yra.mp4",
    "yule_remote_control_ios_video_url": "https://cdn.example.test/v/yri.mp4", "yule_pop_video_url": "https://cdn.example.test/v/pop.mp4",
    "yule_voice_search_video_url": "https://cdn.example.test/v/vs.mp4",
    "remote_new_android_video_url": "https://cdn.example.test/v/rna.mp4", "remote_new_ios_video_url": "https://cdn.example.test/v/rni.mp4"
})";

// delete_time is an empty string and not null, because kindOf accepts the first as text and aborts
// on the second.
const QByteArray kBanner =
    R"({"jump_type_text":"网页","status_text":"正常","id":3,"title":"新版上线",
    "imgurl":"https://cdn.example.test/banner/3.jpg","jump_type":"url","jump_url":"https://www.example.test/news/3",
    "create_time":"2024-04-02 12:00:00","update_time":"2024-04-02 12:00:00","weigh":10,"status":1,"delete_time":""})";

const QByteArray kAsrConfig =
    R"({"apiKey":"U2FsdGVkX1+k3Jd9","apiSecret":"U2FsdGVkX1+Qm2Lx","url":"U2FsdGVkX1+wss","host":"U2FsdGVkX1+host","appid":"U2FsdGVkX1+appid"})";

// In a raw string the \n in content stays a backslash and an n, which JSON reads as an escaped
// line break. A real line break is allowed between keys but not inside a JSON string.
const QByteArray kRow = R"({"id":7,"version_title":"2.3.1","version_number":231,
    "down_url":"https://dl.example.test/norva_desk_2.3.1.exe","content":"1. 修复已知问题\n2. 提升识别速度",
    "type":3,"is_force":0,"md5":"9e107d9d372bb6826bd81d3542a419d6","create_time":"2024-05-01 09:00:00",
    "update_time":"2024-05-01 09:00:00","delete_time":"","status":1})";

// The key order here has no effect on the tests of written order: parsing sorts the keys, so the
// order in the output comes from the record's own toJson.
const QByteArray kFolderItem = R"({"id":12,"title":"欢迎话术","weigh":100,
    "icon":"https://cdn.example.test/icon/welcome.png","detail_icon":"https://cdn.example.test/icon/welcome_d.png","is_system":1})";

// The desc text and user_id 10234 are compared literally in lineWithItsCategory, so they change
// together with that test.
const QByteArray kCategory =
    R"({"status_text":"正常","id":12,"title":"欢迎话术","desc":"进直播间时的欢迎语",
    "weigh":100,"status":1,"create_time":"2024-02-10 09:30:00","update_time":"2024-02-10 09:30:00",
    "icon":"https://cdn.example.test/icon/welcome.png","detail_icon":"https://cdn.example.test/icon/welcome_d.png",
    "is_system":0,"user_id":10234})";

// category_id 12 matches the id in kCategory, which contentItemReply nests into this object. The
// closing brace must stay the very last byte, with no space after it, because that function cuts
// one byte off.
const QByteArray kRandomContent = R"({"id":5531,"category_id":12,"search":"欢迎,新朋友","weigh":0,
    "status":1,"create_time":"2024-02-11 20:15:03","update_time":"2024-02-11 20:15:03",
    "content":"欢迎新进直播间的朋友，点点关注不迷路！","user_id":10234})";

// Drops the final brace, appends the category as one more key and closes the object again:
// {"id":5531} would become {"id":5531,"category":{...}}.
QByteArray contentItemReply() {
    return kRandomContent.left(kRandomContent.size() - 1) + R"(,"category":)" + kCategory + "}";
}

// folder_id 17 and folder_title agree with the id and title in kFolder. The markup in content is
// ordinary text to JSON and needs no escaping.
const QByteArray kWordItem =
    R"({"id":88231,"title":"618大促开场","content":"<h1>开场</h1>大家好，欢迎来到直播间！",
    "user_id":10234,"folder_id":17,"weigh":3,"status":1,"create_time":"2024-05-28 19:02:11",
    "update_time":"2024-05-29 08:40:00","delete_time":"","description":"开场白","folder_title":"大促",
    "last_position":42,"type":1,"is_top":0})";

const QByteArray kFolder =
    R"({"id":17,"title":"大促","user_id":10234,"create_time":"2024-05-01 10:00:00",
    "update_time":"2024-05-01 10:00:00","delete_time":"","dialogue_count":12})";

const QByteArray kLiveWordItem =
    R"({"cate_text":"直播拉流","status_text":"正常","id":301,"title":"新人进场欢迎",
    "content":"欢迎各位宝宝来到直播间，先点个关注哦！","scannum":1520,"cate":"live",
    "create_time":"2023-11-02 14:00:00","update_time":"2024-01-09 10:30:00","delete_time":"",
    "weigh":50,"status":1,"description":"适合开播前十分钟"})";

// times is text because of its quotes, while file_size is an integer. The empty error_code and
// error_msg still count as text keys.
const QByteArray kTransferResult =
    R"({"id":881,"title":"直播回放","user_id":10234,"file_no":"tr_20240520_7f3a","times":"00:01:05",
    "filename":"直播回放.mp3","file_size":65536,"complete_time":"2024-05-20 21:03:10",
    "upload_time":"2024-05-20 21:00:02","status":2,"create_time":"2024-05-20 21:00:02",
    "update_time":"2024-05-20 21:03:10","error_code":"","error_msg":"",
    "content":"大家好，欢迎来到直播间。"})";

const QByteArray kLiveLessonItem =
    R"({"status_text":"正常","id":4,"title":"提词器入门","poseter_url":"https://cdn.example.test/poster/4.png",
    "scannum":2310,"times":"03:25","video_url":"https://cdn.example.test/video/4.mp4","cate":"pc",
    "weigh":90,"status":1,"create_time":"2024-03-01 10:00:00","update_time":"2024-03-02 10:00:00",
    "delete_time":"","dy_url":"https://v.example.test/4"})";

// A building block for linesReply; both coordinates are whole numbers, so they count as integers.
const QByteArray kCoord = R"({"x":10,"y":50})";

// conf needs its fraction: a value of 1 would make the key an integer and turn 0.97 into a type
// error in the tests.
const QByteArray kWords =
    R"({"coord":[{"x":10,"y":50},{"x":300,"y":80}],"conf":0.97,"content":"今天福利多多"})";

// Combines both nested forms, a single object in center_point and an array of objects in coord.
const QByteArray kWordUnits =
    R"({"center_point":{"x":150,"y":65},"coord":[{"x":10,"y":50},{"x":300,"y":80}],"conf":0.96,"content":"今天"})";

// Adds word_units twice, with the comma placed by hand, so that one list holds more than one
// element. The other two lists have one element each.
QByteArray linesReply() {
    return R"({"exception":0,"coord":[)" + kCoord + R"(],"words":[)" + kWords +
           R"(],"angle":0.5,"conf":0.98,"word_units":[)" + kWordUnits + "," + kWordUnits + "]}";
}

QByteArray pagesReply() {
    return R"({"exception":0,"width":320,"angle":1.25,"lines":[)" + linesReply() + "," +
           linesReply() + R"(],"height":100})";
}

// One page holds two lines and each line two word units, so a full reading passes through four
// word units.
QByteArray xfOcrReply() {
    return R"({"pages":[)" + pagesReply() + R"(],"category":"ch_en_public_cloud","version":"v1.2"})";
}

// The item is inserted unchecked, so it must be one complete JSON value. The counts fit together
// as 23 entries at 10 per page, giving 10, 10 and 3 on three pages, though data carries just two
// entries.
QByteArray pageReply(const QByteArray &item) {
    return R"({"total":23,"per_page":10,"current_page":1,"last_page":3,"data":[)" + item + "," +
           item + "]}";
}

} // namespace replies
