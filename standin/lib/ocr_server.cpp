/*
 * Plays an image-recognition service over HTTPS on the loopback interface. start() loads the TLS
 * setup, registers the route, listens and only then hands the socket server to the HTTP server. A
 * request goes to upload(), which checks app id, time stamp, sign and picture in that order and
 * stops at the first failure. An accepted picture is turned into JSON by printedLines(), page()
 * and line().
 */
#include "ocr_server.h"

#include "multipart_form_parser.h"
#include "standin_tls.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The socket server is created as a child of http_, so it is freed with it even when start() fails
// before bind(). This needs http_ to be declared ahead of tcp_.
StandinOcrServer::StandinOcrServer(QObject *parent)
    : QObject(parent)
    , tcp_(new QSslServer(&http_)) {}

bool StandinOcrServer::start(const Options &options, QString *error) {
    options_ = options;
    const QSslConfiguration tls = StandinTls::serverConfiguration(options.certDir, error);
    // Failure is recognised by text in *error, so the caller must pass a pointer to an empty
    // string; leftover text would end the start here.
    if (!error->isEmpty())
        return false;
    http_.route(QStringLiteral("/appapi/ocr/upload"), QHttpServerRequest::Method::Post,
                [this](const QHttpServerRequest &request) { return upload(request); });
    tcp_->setSslConfiguration(tls);
    if (!tcp_->listen(QHostAddress::LocalHost, options.port)) {
        *error = tcp_->errorString();
        return false;
    }
    http_.bind(tcp_);
    return true;
}

QString StandinOcrServer::uploadUrl() const {
    return QStringLiteral("https://127.0.0.1:%1/appapi/ocr/upload").arg(port());
}

// The Base64 step encodes the 32 hex characters, not the 16 raw digest bytes, so the sign is 44
// characters long and ends in one "=".
QByteArray StandinOcrServer::expectedSign(const QByteArray &appId, const QByteArray &timeStamp) {
    return QCryptographicHash::hash(appId + timeStamp, QCryptographicHash::Md5).toHex().toBase64();
}

namespace {
QHttpServerResponse reply(int code, const QString &message,
                          const QJsonValue &data = QJsonValue::Null) {
    return QHttpServerResponse(QJsonObject{{QStringLiteral("code"), code},
                                           {QStringLiteral("msg"), message},
                                           {QStringLiteral("data"), data}});
}

QJsonObject coord(int x, int y) {
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

QJsonObject line(const QString &text, int top) {
    const QJsonArray outline{coord(10, top), coord(300, top), coord(300, top + 30),
                             coord(10, top + 30)};
    // The line's pieces: two where the text can be cut in half, so joining them matters.
    QJsonArray units;
    // Seven characters are cut after the third, giving pieces of 3 and 4. A single character gives
    // half = 1, so the second piece is empty and skipped; an empty text gives no pieces.
    const qsizetype half = text.size() > 1 ? text.size() / 2 : text.size();
    for (const QString &piece : {text.left(half), text.mid(half)})
        if (!piece.isEmpty())
            units.append(QJsonObject{{QStringLiteral("center_point"), coord(150, top + 15)},
                                     {QStringLiteral("coord"), outline},
                                     {QStringLiteral("conf"), 0.98},
                                     {QStringLiteral("content"), piece}});
    return {{QStringLiteral("exception"), 0},
            {QStringLiteral("coord"), outline},
            {QStringLiteral("words"), QJsonArray{QJsonObject{{QStringLiteral("coord"), outline},
                                                             {QStringLiteral("conf"), 0.98},
                                                             {QStringLiteral("content"), text}}}},
            {QStringLiteral("angle"), 0.0},
            {QStringLiteral("conf"), 0.98},
            {QStringLiteral("word_units"), units}};
}

QJsonObject page(const QStringList &texts) {
    QJsonArray lines;
    for (int i = 0; i < texts.size(); ++i)
        lines.append(line(texts[i], 10 + 40 * i));
    return {{QStringLiteral("exception"), 0},
            {QStringLiteral("width"), 320},
            {QStringLiteral("angle"), 0.0},
            {QStringLiteral("lines"), lines},
            {QStringLiteral("height"), 100}};
}

// The lines "printed" in a picture: a PNG made by the tests carries them as its text "lines",
// a JSON list (the stand-in decodes no pixels); any other picture shows the default two lines.
QStringList printedLines(const QByteArray &image) {
    QBuffer bytes;
    bytes.setData(image);
    const QJsonArray lines =
        QJsonDocument::fromJson(QImageReader(&bytes).text(QStringLiteral("lines")).toUtf8())
            .array();
    QStringList texts;
    for (const QJsonValue &line : lines)
        texts << line.toString();
    // Unreadable pictures, a missing text and an empty JSON list all end up here, so a picture
    // cannot ask for zero lines.
    if (texts.isEmpty())
        return {QStringLiteral("欢迎来到直播间"), QStringLiteral("今天福利多多")};
    return texts;
}
} // namespace

QHttpServerResponse StandinOcrServer::upload(const QHttpServerRequest &request) const {
    const QByteArray appId = request.value("appId");
    const QByteArray timeStamp = request.value("timeStamp");
    bool numeric = false;
    const qint64 seconds = timeStamp.toLongLong(&numeric);
    if (appId != options_.appId.toUtf8())
        return reply(0, QStringLiteral("appId 无效"));
    // The difference counts both ways: a stamp 300 seconds old or ahead passes, 301 is refused.
    if (!numeric || qAbs(QDateTime::currentSecsSinceEpoch() - seconds) > 300)
        return reply(0, QStringLiteral("时间戳已过期"));
    // The sign is computed over the header's own bytes, not the parsed number, so the caller must
    // sign exactly the text it sends.
    if (request.value("sign") != expectedSign(appId, timeStamp))
        return reply(0, QStringLiteral("签名错误"));
    const QList<MultipartField> fields =
        MultipartFormParser::parse(request.value("Content-Type"), request.body());
    // The first file part named "image" wins; a plain field of that name is passed over. A
    // malformed body gives an empty list and so the same refusal as a missing picture.
    const auto image = std::find_if(fields.begin(), fields.end(), [](const MultipartField &f) {
        return f.isFile && f.name == QStringLiteral("image");
    });
    if (image == fields.end() || image->body.isEmpty())
        return reply(0, QStringLiteral("请上传图片"));
    // A marker in the picture's file name picks a canned reply; the default has two pages.
    const auto marked = [&](const char *marker) {
        // Markers match anywhere in the name and can be combined: "[no-conf][no-word-units]"
        // strips both keys.
        return image->fileName.contains(QLatin1String(marker));
    };
    if (marked("[fail]"))
        return reply(0, QStringLiteral("识别服务繁忙，请稍后再试"));
    QJsonObject first = page(printedLines(image->body));
    QJsonArray lines = first.value(QStringLiteral("lines")).toArray();
    // The JSON getters return copies, so a changed row must be put back into lines, and lines back
    // into first below. Just the line's own "conf" is removed; those inside "words" and
    // "word_units" stay.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject row = lines[i].toObject();
        if (marked("[no-conf]"))
            row.remove(QStringLiteral("conf"));
        if (marked("[no-word-units]"))
            row.remove(QStringLiteral("word_units"));
        lines[i] = row;
    }
    first.insert(QStringLiteral("lines"), lines);
    QJsonObject data{{QStringLiteral("category"), QStringLiteral("ch_en_public_cloud")},
                     {QStringLiteral("version"), QStringLiteral("standin-1")}};
    // The key is present but empty in one case and absent in the other; a name with both markers
    // gets the empty array. The second page is built separately, so the row markers leave it
    // whole.
    if (marked("[empty-pages]"))
        data.insert(QStringLiteral("pages"), QJsonArray());
    else if (!marked("[no-pages]"))
        data.insert(QStringLiteral("pages"),
                    QJsonArray{first, page({QStringLiteral("第二页不取")})});
    return reply(1, QStringLiteral("ok"), data);
}
