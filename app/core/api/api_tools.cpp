// Official speeches, the sensitive-word check and the import tools' uploads.
#include "core/api/api.h"
#include "core/api/api_reading.h"
#include "core/config/build_settings.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"

#include <QCryptographicHash>
#include <QFileInfo>

using namespace ApiReading;

namespace {
// Kept as a function so that the client is created on first use, not during static initialization.
DioManager &dio() {
    return DioManager::getInstance();
}

// The transcription addresses come from the server's settings: the token travels only over HTTPS.
std::optional<QString> refuseInsecure(const QString &address, const char *what) {
    // Returns the error text when the address is refused and nullopt when it may be used, so a set
    // value means stop.
    const QUrl url(address);
    if (url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty())
        return std::nullopt;
    // The query and user info are cut from the address, because this text goes both to the log and
    // to the caller.
    const QString error = QStringLiteral("%1 的地址不是 HTTPS，已拒绝: %2")
                              .arg(QLatin1String(what),
                                   url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    LogUtils::e(QStringLiteral("[API] ") + error);
    return error;
}

// Reads one text field out of `data`. Failures of the envelope or of its kind are passed on as
// dataObject reported them.
Result<QString> dataText(const HttpResponse &response, const QString &key) {
    const Result<QJsonObject> data = dataObject(response);
    if (!data.ok())
        return fail(data.error());
    // A missing key gives an undefined value, which fails the same check as a number or null. An
    // empty text passes.
    const QJsonValue value = data->value(key);
    if (!value.isString())
        return fail(QStringLiteral("%1: data.%2 expected text").arg(response.url.path(), key));
    return value.toString();
}
} // namespace

Future<LiveWordItem> Api::apiLiveSpeechDetail(qint64 id) {
    return record<LiveWordItem>(
        dio().get(QStringLiteral("/api/script/find"), {{{QStringLiteral("id"), id}}, {}}));
}

// Pages are fixed at 10 entries, so callers choose only the page. An absent keyword still enters
// the map, as an invalid QVariant, and QueryEncoding::encode decides what becomes of it; a present
// but empty keyword stays a text.
Future<ModelLiveWord> Api::apiLiveSpeechList(qint64 page, const QString &cate,
                                             const std::optional<QString> &keyword) {
    return record<ModelLiveWord>(
        dio().get(QStringLiteral("/api/script/index"),
                  {{{QStringLiteral("page"), page},
                    {QStringLiteral("limit"), 10},
                    {QStringLiteral("cate"), cate},
                    {QStringLiteral("keyword"), keyword ? QVariant(*keyword) : QVariant()}},
                   {}}));
}

// The read function walks down from `data` to `words` to each item, and the first mismatch ends
// the call with an error naming it.
Future<QStringList> Api::apiSensitiveCheck(const QString &text) {
    return map<QStringList>(
        dio().post(QStringLiteral("/api/sensitive/check"),
                   QJsonObject{{QStringLiteral("text"), text}}),
        [](const HttpResponse &response) -> Result<QStringList> {
            const Result<QJsonObject> data = dataObject(response);
            if (!data.ok())
                return fail(data.error());
            const QJsonValue words = data->value(QStringLiteral("words"));
            if (!words.isArray())
                return fail(QStringLiteral("sensitive/check: data.words expected list"));
            // An empty `words` list is a success with no findings, distinct from a missing list,
            // which fails above.
            QStringList found;
            // One item that is not a text fails the whole check instead of being skipped, so a
            // caller never takes a partial list for a complete one.
            for (const QJsonValue &word : words.toArray()) {
                if (!word.isString())
                    return fail(QStringLiteral("sensitive/check: data.words items must be texts"));
                found.append(word.toString());
            }
            return found;
        });
}

// Uploads through the service client, so the interceptors and its 600 s receive time-out apply.
// The result is the `text` field of `data`.
Future<QString> Api::apiPdfExtractText(const QString &filePath, SendProgress onSendProgress,
                                       std::optional<HttpCancelToken> cancelToken) {
    MultipartForm form;
    form.addField(QStringLiteral("name"), QStringLiteral("file"));
    // Only the last path component is sent as the file name: "/tmp/a.pdf" is announced as "a.pdf".
    form.addFile(QStringLiteral("file"), filePath, QFileInfo(filePath).fileName());
    form.addField(QStringLiteral("keep_style"), QStringLiteral("1"));
    return map<QString>(
        dio().post(QStringLiteral("/api/ajax/pdfParser"), form, std::move(onSendProgress),
                   std::move(cancelToken)),
        [](const HttpResponse &response) { return dataText(response, QStringLiteral("text")); });
}

// Sends a recording to an address supplied by the caller and yields the `file_no` text, the same
// key apiLiveTranslateDetail sends when it asks for the result.
Future<QString> Api::apiLiveTranslate(const QString &address, const QString &filePath,
                                      const QString &fileName, SendProgress onSendProgress,
                                      std::optional<HttpCancelToken> cancelToken) {
    // The check comes before the form is built or a request made; a refusal comes back as a future
    // that is already complete.
    if (const auto refused = refuseInsecure(address, "voice_add_url"))
        return Future<QString>::ready(fail(*refused));
    MultipartForm form;
    form.addField(QStringLiteral("name"), QStringLiteral("file"));
    form.addFile(QStringLiteral("file"), filePath, fileName);
    return map<QString>(
        dio().post(address, form, std::move(onSendProgress), std::move(cancelToken)),
        [](const HttpResponse &response) { return dataText(response, QStringLiteral("file_no")); });
}

Future<ModelTransferResult> Api::apiLiveTranslateDetail(const QString &address,
                                                        const QString &fileNo) {
    if (const auto refused = refuseInsecure(address, "voice_find_url"))
        return Future<ModelTransferResult>::ready(fail(*refused));
    // The address is absolute, so DioManager::resolve keeps its host and any query it has, and
    // adds file_no behind it with '&'.
    return record<ModelTransferResult>(
        dio().get(address, {{{QStringLiteral("file_no"), fileNo}}, {}}));
}

// The Base64 step encodes the 32 hexadecimal characters of the digest, not its 16 raw bytes, so
// the signature is always 44 characters long. Encoding the raw digest would give a different,
// shorter value.
QByteArray Api::ocrSign(const QByteArray &appId, const QByteArray &timeStamp) {
    return QCryptographicHash::hash(appId + timeStamp, QCryptographicHash::Md5).toHex().toBase64();
}

Future<ModelXfOcr> Api::apiOcr(const QString &filePath, SendProgress onSendProgress,
                               std::optional<HttpCancelToken> cancelToken) {
    const BuildSettings &settings = BuildSettings::instance();
    const QByteArray appId = settings.ocrAppId.toUtf8();
    // Taken once and used for both the header and the signature. Reading the clock a second time
    // could cross a second boundary and make the two disagree.
    const QByteArray timeStamp = QByteArray::number(Clock::instance().now().toSecsSinceEpoch());
    RequestOptions options;
    options.headers = {
        {"appId", appId}, {"timeStamp", timeStamp}, {"sign", ocrSign(appId, timeStamp)}};
    options.extra.insert(QStringLiteral("skipInterceptor"), true);
    options.cancelToken = std::move(cancelToken);
    MultipartForm form;
    form.addFile(QStringLiteral("image"), filePath);
    // DioManagerThird runs no interceptor and checks only the HTTP status, so the envelope's code
    // has to be checked in this read function.
    return map<ModelXfOcr>(DioManagerThird::getInstance().post(settings.ocrUploadUrl, options, form,
                                                               std::move(onSendProgress)),
                           [](const HttpResponse &response) -> Result<ModelXfOcr> {
                               const Result<QJsonObject> body = bodyObject(response);
                               if (!body.ok())
                                   return fail(body.error());
                               // The comparison is with the number 1: a missing code or the text
                               // "1" counts as failure. If `msg` is missing or not a text, the
                               // error is just the prefix.
                               if (body->value(QStringLiteral("code")) != QJsonValue(1))
                                   return fail(QStringLiteral("服务：") +
                                               body->value(QStringLiteral("msg")).toString());
                               // Parses the same body a second time. It is known to be an object
                               // by now, so only the kind of `data` can still fail.
                               const Result<QJsonObject> data = dataObject(response);
                               if (!data.ok())
                                   return fail(data.error());
                               return ModelXfOcr::fromJson(data.value());
                           });
}
