// Sign-in, account, settings, home index and courses.
#include "api_server.h"
#include "standin_seed.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QUuid>

using Method = QHttpServerRequest::Method;
using Access = StandinApiServer::Access;

namespace {
// Draws the picture in memory and returns it as PNG bytes. It takes no code: the route stores the
// code under its own key, and the picture neither shows nor depends on it.
QByteArray captchaPicture() {
    QImage image(120, 40, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the background has to be filled before anything
    // is drawn.
    image.fill(QColor(0xF5, 0xF5, 0xF5));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x33, 0x66, 0x99), 3));
    for (int i = 0; i < 4; ++i) // one stroke per digit: the picture only has to be a real image
        painter.drawLine(15 + i * 25, 8, 25 + i * 25, 32);
    // Ends painting before the image is encoded; the painter would otherwise stay active on it
    // until the function returns.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Names its columns one by one, so a column added to users reaches clients only when it is added
// here too. Login and userinfo both answer with this record.
QJsonObject userRecord(StandinDb &db, qint64 userId) {
    return db.selectOne(
        QStringLiteral("SELECT id, nickname, phone, avatar, create_time, update_time,"
                       " login_time, status, gender FROM users WHERE id = ?"),
        {userId});
}

// Joins the user's record with the device stored beside the token. The token row must exist first,
// which is why pcLogin inserts it before calling this. For a token with no row the two device
// values are undefined, and QJsonObject leaves their keys out.
QJsonObject userInfo(StandinDb &db, qint64 userId, const QString &token) {
    const QJsonObject device = db.selectOne(
        QStringLiteral("SELECT device_id, device_name FROM tokens WHERE token = ?"), {token});
    return {{QStringLiteral("user"), userRecord(db, userId)},
            {QStringLiteral("token"), token},
            {QStringLiteral("deviceName"), device.value(QStringLiteral("device_name"))},
            {QStringLiteral("deviceId"), device.value(QStringLiteral("device_id"))}};
}

// The token travels in a request header, not in the parameters; a request without that header
// gives an empty string.
QString tokenOf(const StandinCall &call) {
    return QString::fromUtf8(call.request->value("token"));
}
} // namespace

// Registers handlers that run later, once per request, and capture this, so the server object must
// outlive its routes. Signing in is a chain through the database: getCaptcha stores a code under a
// key, sendSms trades that code for an SMS code bound to the phone, and pcLogin trades the SMS
// code for a token. The signed-in routes then work from call.userId or the header's token, not
// from a user id in the parameters.
void StandinApiServer::installAccountRoutes() {
    addRoute(QStringLiteral("/api/ajax/getCaptcha"), Method::Get, Access::Public,
             [this](StandinCall &) {
                 // The body of the answer is the picture, so the key goes out in a header. The
                 // client sends it back as the key parameter of sendSms.
                 const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
                 db_->exec(QStringLiteral("INSERT INTO captchas (captcha_key, code) VALUES (?, ?)"),
                           {key, StandinDemo::captcha()});
                 QHttpServerResponse response("image/png", captchaPicture());
                 response.setHeader("key", key.toUtf8());
                 return response;
             });
    addRoute(QStringLiteral("/api/ajax/sendSms"), Method::Get, Access::Public,
             [this](StandinCall &call) {
                 const QString phone = StandinParams::text(call, QStringLiteral("phone"));
                 const QJsonObject captcha = db_->selectOne(
                     QStringLiteral("SELECT code FROM captchas WHERE captcha_key = ?"),
                     {StandinParams::text(call, QStringLiteral("key"))});
                 // The emptiness test is needed besides the comparison: an unknown key gives an
                 // empty object whose code reads as an empty string, and that would equal an empty
                 // code parameter.
                 if (captcha.isEmpty() || captcha.value(QStringLiteral("code")).toString() !=
                                              StandinParams::text(call, QStringLiteral("code")))
                     return failure(QStringLiteral("图形验证码错误"));
                 if (phone.isEmpty())
                     return failure(QStringLiteral("请输入手机号"));
                 // Spends the captcha once both checks have passed, so a request without a phone
                 // can be repeated with the same key, while a second SMS needs a new picture.
                 db_->exec(QStringLiteral("DELETE FROM captchas WHERE captcha_key = ?"),
                           {StandinParams::text(call, QStringLiteral("key"))});
                 db_->exec(
                     QStringLiteral("INSERT OR REPLACE INTO sms_codes (phone, code) VALUES (?, ?)"),
                     {phone, StandinDemo::smsCode()});
                 return ok();
             });
    addRoute(
        QStringLiteral("/api/passport/pcLogin"), Method::Post, Access::Public,
        [this](StandinCall &call) {
            const QString phone = StandinParams::text(call, QStringLiteral("phone"));
            const QJsonObject sms = db_->selectOne(
                QStringLiteral("SELECT code FROM sms_codes WHERE phone = ?"), {phone});
            // As with the captcha, a phone with no stored code must fail by itself, or an empty
            // phoneCode would match the empty value.
            if (sms.isEmpty() || sms.value(QStringLiteral("code")).toString() !=
                                     StandinParams::text(call, QStringLiteral("phoneCode")))
                return failure(QStringLiteral("短信验证码错误"));
            qint64 userId =
                db_->scalar(QStringLiteral("SELECT id FROM users WHERE phone = ?"), {phone});
            // An id of 0 or below means the phone is unknown, and the first login then creates the
            // account, taking what exec returns for the INSERT as the new id. The nickname ends in
            // the last four characters of the phone: one ending in 5678 becomes 用户5678.
            if (userId <= 0)
                userId = db_->exec(
                    QStringLiteral("INSERT INTO users (nickname, phone, create_time, update_time)"
                                   " VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("用户") + phone.right(4), phone, StandinDb::now(),
                     StandinDb::now()});
            signInElsewhere(userId); // one computer at a time: older tokens now answer 4001
            const QString token = QUuid::createUuid().toString(QUuid::Id128);
            // Inserted after signInElsewhere, so the new token is not among those being retired,
            // and before userInfo, which reads the device back from this row.
            db_->exec(QStringLiteral("INSERT INTO tokens (token, user_id, device_id, device_name) "
                                     "VALUES (?, ?, ?, ?)"),
                      {token, userId, StandinParams::text(call, QStringLiteral("deviceId")),
                       StandinParams::text(call, QStringLiteral("deviceName"))});
            // Written before userInfo reads the users row, so the answer already carries this
            // login's time.
            db_->exec(QStringLiteral("UPDATE users SET login_time = ? WHERE id = ?"),
                      {StandinDb::now(), userId});
            db_->exec(QStringLiteral("DELETE FROM sms_codes WHERE phone = ?"), {phone});
            return ok(userInfo(*db_, userId, token));
        });
    addRoute(QStringLiteral("/api/passport/userinfo"), Method::Get, Access::SignedIn,
             [this](StandinCall &call) { return ok(userInfo(*db_, call.userId, tokenOf(call))); });
    addRoute(
        QStringLiteral("/api/passport/update"), Method::Post, Access::SignedIn,
        [this](StandinCall &call) {
            qint64 gender = 0;
            if (!StandinParams::integer(call, QStringLiteral("gender"), &gender, -1))
                return failure(QStringLiteral("参数错误: gender"));
            // Zero is a gender that can be stored, so -1 stands for one that was not sent; a
            // negative value leaves the column and update_time alone.
            if (gender >= 0)
                db_->exec(
                    QStringLiteral("UPDATE users SET gender = ?, update_time = ? WHERE id = ?"),
                    {gender, StandinDb::now(), call.userId});
            if (StandinParams::has(call, QStringLiteral("nickname")))
                db_->exec(QStringLiteral("UPDATE users SET nickname = ? WHERE id = ?"),
                          {StandinParams::text(call, QStringLiteral("nickname")), call.userId});
            return ok();
        });
    addRoute(QStringLiteral("/api/passport/logout"), Method::Get, Access::SignedIn,
             [this](StandinCall &call) {
                 db_->exec(QStringLiteral("DELETE FROM tokens WHERE token = ?"), {tokenOf(call)});
                 return ok();
             });
    addRoute(QStringLiteral("/api/passport/unbindDevice"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 // Goes by user instead of by token, so the token that made this call ends too and
                 // the client has to sign in again.
                 db_->exec(QStringLiteral("DELETE FROM tokens WHERE user_id = ?"), {call.userId});
                 return ok();
             });
    addRoute(
        QStringLiteral("/api/ajax/setting"), Method::Post, Access::Public, [this](StandinCall &) {
            // The origin is asked for on each request, not at registration. In the answer
            // numberOfCharactersToCut and standardDistance are strings, so a client has to parse
            // them.
            const QString base = origin();
            return ok(QJsonObject{
                {QStringLiteral("config"),
                 QJsonObject{
                     {QStringLiteral("privacy"), base + QStringLiteral("/pages/privacy")},
                     {QStringLiteral("user_agreement"), base + QStringLiteral("/pages/agreement")},
                     {QStringLiteral("personalinfo_collection"),
                      base + QStringLiteral("/pages/collection")},
                     {QStringLiteral("sdk_list"), base + QStringLiteral("/pages/sdk")},
                     {QStringLiteral("numberOfCharactersToCut"), QStringLiteral("12")},
                     {QStringLiteral("standardDistance"), QStringLiteral("0.6")},
                     {QStringLiteral("voice_add_url"), transcribeUploadUrl()},
                     {QStringLiteral("voice_find_url"),
                      base + QStringLiteral("/api/transcribe/status")},
                     {QStringLiteral("socket_url"), QStringLiteral("wss://127.0.0.1/socket")},
                     {QStringLiteral("kf_url"), base + QStringLiteral("/media/kf.png")},
                     {QStringLiteral("ai_voice_search_botid"),
                      QStringLiteral("7400000000000000001")}}}});
        });
    addRoute(QStringLiteral("/api/ajax/getAccessToken"), Method::Get, Access::SignedIn,
             [this](StandinCall &) {
                 return ok(QJsonObject{{QStringLiteral("accessToken"), botToken_}});
             });
    addRoute(QStringLiteral("/api/index/index"), Method::Get, Access::Public,
             [this](StandinCall &) {
                 QJsonObject data{
                     {QStringLiteral("bannerList"),
                      QJsonArray{QJsonObject{
                          {QStringLiteral("id"), 1},
                          {QStringLiteral("title"), QStringLiteral("新版提词器上线")},
                          {QStringLiteral("imgurl"), origin() + QStringLiteral("/banner/1.png")},
                          {QStringLiteral("jump_type"), QStringLiteral("url")},
                          {QStringLiteral("jump_url"), origin() + QStringLiteral("/pages/news")},
                          {QStringLiteral("weigh"), 1},
                          {QStringLiteral("status"), 1}}}}};
                 // The key is left out when no configuration is set, so a client finds it missing
                 // rather than empty.
                 if (!asrConfig_.isEmpty())
                     data.insert(QStringLiteral("asrConfig"), asrConfig_);
                 return ok(data);
             });
    addRoute(QStringLiteral("/api/index/funStat"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 const QString function = StandinParams::text(call, QStringLiteral("appFunction"));
                 if (function.isEmpty())
                     return failure(QStringLiteral("参数错误: appFunction"));
                 // Adds a row per call instead of raising a counter, so totals have to be counted
                 // from the rows.
                 db_->exec(
                     QStringLiteral("INSERT INTO usage (user_id, app_function) VALUES (?, ?)"),
                     {call.userId, function});
                 return ok();
             });
    addRoute(QStringLiteral("/api/course/pcIndex"), Method::Get, Access::Public,
             [this](StandinCall &) {
                 QJsonArray lessons;
                 for (QJsonObject row :
                      db_->select(QStringLiteral("SELECT * FROM courses ORDER BY weigh DESC"))) {
                     // Clip addresses are kept as paths of this server.
                     const QString video = row.value(QStringLiteral("video_url")).toString();
                     // A stored /clips/1.mp4 goes out with origin() in front of it; a full address
                     // does not start with a slash and passes unchanged.
                     if (video.startsWith(QLatin1Char('/')))
                         row.insert(QStringLiteral("video_url"), origin() + video);
                     lessons.append(row);
                 }
                 // Chooses the outer shape of the answer: a bare array, a plain string in place of
                 // the lessons, or the paged object below. There is no default branch, so a
                 // compiler that checks enum switches can point out a shape added later.
                 switch (courseShape_) {
                 case StandinCourseShape::list:
                     return ok(lessons);
                 case StandinCourseShape::other:
                     return ok(QStringLiteral("no lessons"));
                 case StandinCourseShape::page:
                     break;
                 }
                 // The lessons go out as a single page whatever their number: with 12 rows, total
                 // is 12, data holds 12 and last_page stays 1.
                 return ok(QJsonObject{{QStringLiteral("total"), lessons.size()},
                                       {QStringLiteral("per_page"), 10},
                                       {QStringLiteral("current_page"), 1},
                                       {QStringLiteral("last_page"), 1},
                                       {QStringLiteral("data"), lessons}});
             });
}
