/*
 * Signs and opens the WebSocket to the cloud dictation service, one connection at a time, and
 * turns its answers into resultReceived signals. initIAT() signs an address from the current
 * account fields, opens a socket and sends the first frame once connected; sendMessage() then
 * carries the caller's frames and onData() parses the replies. `channel` holds the current socket
 * and `opening_` the latest attempt, which lets late events of a replaced socket be ignored.
 * Failures reach listeners through channelEnded, while the future of initIAT() completes on
 * success and failure alike.
 */
#include "services/service_socket_xun_fei.h"

#include "core/api/api.h"
#include "core/api/network_failure_text.h"
#include "core/api/tls_trust.h"
#include "core/api/url_query_text.h"
#include "core/config/build_settings.h"
#include "core/json/json_reader.h"
#include "core/json/ordered_json.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/toast_layer.h"
#include "models/asr_config.h"

#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QStringDecoder>

namespace {
// A result frame is a few hundred bytes; anything near this is not the service.
constexpr qint64 kMaxFrameBytes = 1 << 20;
// Set on a socket once the service began the closing handshake.
constexpr const char *kClosingSeen = "norvaClosingSeen";

// Carries the account id, the recognition options and the audio format, but no audio, so it can go
// out before the first sound is captured. The declared rate and raw 16-bit encoding must agree
// with what RecordStream delivers.
QByteArray firstFrame(const QString &appId) {
    OrderedJsonObject common;
    common.insert(QStringLiteral("app_id"), appId);
    OrderedJsonObject business;
    business.insert(QStringLiteral("language"), QStringLiteral("zh_cn"))
        .insert(QStringLiteral("domain"), QStringLiteral("iat"))
        .insert(QStringLiteral("accent"), QStringLiteral("mandarin"))
        .insert(QStringLiteral("vad_eos"), 1000)
        .insert(QStringLiteral("dwa"), QStringLiteral("wpgs"))
        .insert(QStringLiteral("ptt"), 0);
    OrderedJsonObject data;
    data.insert(QStringLiteral("status"), 0)
        .insert(QStringLiteral("format"), QStringLiteral("audio/L16;rate=16000"))
        .insert(QStringLiteral("encoding"), QStringLiteral("raw"));
    OrderedJsonObject frame;
    frame.insert(QStringLiteral("common"), common)
        .insert(QStringLiteral("business"), business)
        .insert(QStringLiteral("data"), data);
    return frame.toJson();
}
} // namespace

// The receiver captures `this` and is not unregistered here, which relies on the single instance
// living for the whole run.
ServiceSocketXunFei::ServiceSocketXunFei() {
    const BuildSettings &settings = BuildSettings::instance();
    apiKey = settings.dictationApiKey;
    apiSecret = settings.dictationApiSecret;
    host = settings.dictationHost;
    url = QStringLiteral("wss://") + settings.dictationHost + QStringLiteral("/v2/iat");
    appId = settings.dictationAppId;
    // The home index hands its dictation configuration on to us from now on.
    Api::setAsrConfigReceiver(
        [this](const std::optional<AsrConfig> &config) { applyAsrConfig(config); });
}

ServiceSocketXunFei *ServiceSocketXunFei::_internal() {
    static ServiceSocketXunFei *_instance = new ServiceSocketXunFei; // lives for the whole run
    return _instance;
}

ServiceSocketXunFei &ServiceSocketXunFei::instance() {
    return *_internal();
}

// Decodes strict Base64, XORs the bytes with the repeating UTF-8 key and requires valid UTF-8.
// With key "ab", "KQs=" decodes to 0x29 0x0B; XOR with 0x61 0x62 gives 0x48 0x69, "Hi". An empty
// key is refused first, since the index is taken modulo its length.
std::optional<QString> ServiceSocketXunFei::_decrypt(const QString &text, const QString &key) {
    const QByteArray keyBytes = key.toUtf8();
    if (keyBytes.isEmpty())
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QByteArray plain = *decoded;
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char(plain[i] ^ keyBytes[i % keyBytes.size()]);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoding happens on conversion to QString, so hasError() has to be asked after this line.
    const QString result = utf8.decode(plain);
    if (utf8.hasError())
        return std::nullopt;
    return result;
}

// Keeps the current value when the server's is blank, cannot be deciphered or deciphers to blank,
// so a faulty entry does not erase a working setting.
QString ServiceSocketXunFei::_orKeep(const QString &serverValue, const QString &current) const {
    const QString trimmed = serverValue.trimmed();
    if (trimmed.isEmpty())
        return current;
    const auto plain = _decrypt(trimmed, BuildSettings::instance().decipherKey);
    if (!plain)
        return current;
    const QString value = plain->trimmed();
    return value.isEmpty() ? current : value;
}

// Fields are replaced independently, so a partial configuration mixes with the present values. An
// open connection is unaffected; the next initIAT() signs with the new ones.
void ServiceSocketXunFei::applyAsrConfig(const std::optional<AsrConfig> &config) {
    if (!config)
        return;
    apiKey = _orKeep(config->apiKey, apiKey);
    apiSecret = _orKeep(config->apiSecret, apiSecret);
    url = _orKeep(config->url, url);
    host = _orKeep(config->host, host);
    appId = _orKeep(config->appid, appId);
}

// The fixed English locale keeps day and month names independent of the system language. The time
// is converted first: 08:30 at UTC+8 is written as 00:30:00 GMT.
QString ServiceSocketXunFei::formatToHttpDate(const QDateTime &time) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
               .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) +
           QStringLiteral(" GMT");
}

// The signed text lists host, date and request line in the order named by the `headers` field, and
// the same date string goes into the query. The request line is fixed, so `url` has to use the
// path /v2/iat.
QString ServiceSocketXunFei::signedUrl(const QString &url, const QString &host,
                                       const QString &apiKey, const QString &apiSecret,
                                       const QDateTime &time) {
    const QString date = formatToHttpDate(time);
    const QString signatureText = QStringLiteral("host: ") + host + QStringLiteral("\ndate: ") +
                                  date + QStringLiteral("\nGET /v2/iat HTTP/1.1");
    const QString signature = QString::fromLatin1(
        QMessageAuthenticationCode::hash(signatureText.toUtf8(), apiSecret.toUtf8(),
                                         QCryptographicHash::Sha256)
            .toBase64());
    const QString authorizationText =
        QStringLiteral("api_key=\"%1\", algorithm=\"hmac-sha256\", headers=\"host date "
                       "request-line\", signature=\"%2\"")
            .arg(apiKey, signature);
    const QString authorization = QString::fromLatin1(authorizationText.toUtf8().toBase64());
    // Base64 may contain "+", "/" and "=", and the date has spaces and colons, hence the
    // percent-encoding.
    return url + QLatin1Char('?') +
           percentEncodedQuery({{QStringLiteral("authorization"), authorization},
                                {QStringLiteral("date"), date},
                                {QStringLiteral("host"), host}});
}

// The whole address is replaced first, because replacing a shorter secret inside it would stop it
// from matching. Empty values are skipped: an empty search text matches at every position.
QString ServiceSocketXunFei::redacted(QString text) const {
    for (const QString &secret :
         {signedAddress_, apiKey, apiSecret, BuildSettings::instance().decipherKey})
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    return text;
}

Future<Unit> ServiceSocketXunFei::initIAT() {
    close();
    Future<Unit> done;
    // Both names refer to the same pending result, so close() can finish an attempt that is still
    // opening.
    opening_ = done;
    if (QUrl(url).scheme() != QLatin1String("wss")) { // the signed address carries the API key
        failInit(nullptr, QStringLiteral("服务地址不是 wss"), done);
        return done;
    }
    // Signed anew for each attempt, as the signature covers the current time.
    signedAddress_ = signedUrl(url, host, apiKey, apiSecret, Clock::instance().now());
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setSslConfiguration(TlsTrust::configuration());
    socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    TlsTrust::watch(socket, {QStringLiteral("[TLS][WS][讯飞]"), false});
    channel = socket;
    // Qt reports 1000 as the close code even when no closing handshake took place; only a
    // socket that went through the closing state has a code from the service.
    connect(socket, &QWebSocket::stateChanged, socket,
            [socket](QAbstractSocket::SocketState state) {
                if (state == QAbstractSocket::ClosingState)
                    socket->setProperty(kClosingSeen, true);
            });

    connect(socket, &QWebSocket::connected, this, [this, socket, done] {
        // A socket replaced while connecting must not send a first frame or complete the newer
        // attempt.
        if (socket != channel)
            return;
        // The session handlers are attached only now, so a failure while opening is reported by
        // failInit() alone and not by onError() or onDone() as well.
        connect(socket, &QWebSocket::textMessageReceived, this, &ServiceSocketXunFei::onData);
        connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                &ServiceSocketXunFei::onError);
        connect(socket, &QWebSocket::disconnected, this, &ServiceSocketXunFei::onDone);
        if (socket->sendTextMessage(QString::fromUtf8(firstFrame(appId))) <= 0) {
            failInit(socket, QStringLiteral("首帧发送失败"), done);
            return;
        }
        done.complete(Unit{});
    });
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this, socket, done](QAbstractSocket::SocketError error) {
                // This handler stays connected after the opening; the test makes it ignore errors
                // once the attempt is finished, which onError() handles.
                if (socket->state() != QAbstractSocket::ConnectedState && !done.isFinished())
                    failInit(socket, NetworkFailureText::reasonOf(*socket, error), done,
                             socket->errorString());
            });
    socket->open(QUrl(signedAddress_, QUrl::StrictMode));
    return done;
}

// Completes `done` normally even though the attempt failed, so callers must ask isOpen() or listen
// to channelEnded. Disconnecting before abort() keeps the abort from arriving as a further event.
// The toast shows only `reason`; the toolkit's text goes to the log with the secrets masked.
void ServiceSocketXunFei::failInit(QWebSocket *socket, const QString &reason,
                                   const Future<Unit> &done, const QString &toolkitText) {
    const QString detail =
        toolkitText.isEmpty() ? QString() : QStringLiteral(" (") + redacted(toolkitText) + u')';
    LogUtils::e(QStringLiteral("初始化讯飞接口websocket连接失败") + reason + detail);
    const QString told = QStringLiteral("语音识别服务连接异常") + reason;
    ToastLayer::instance().showText(told);
    if (socket) {
        socket->disconnect(this);
        socket->abort();
    }
    done.complete(Unit{});
    Q_EMIT channelEnded(told);
}

// A connected socket is not enough: until `opening_` finishes, the first frame may still be
// unsent.
bool ServiceSocketXunFei::isOpen() const {
    return channel && channel->state() == QAbstractSocket::ConnectedState && opening_.isFinished();
}

// Text is dropped silently when there is no connected socket, so callers that need delivery should
// check isOpen() first.
void ServiceSocketXunFei::sendMessage(const QString &text) {
    if (channel && channel->state() == QAbstractSocket::ConnectedState)
        channel->sendTextMessage(text);
}

Future<Unit> ServiceSocketXunFei::close() {
    LogUtils::d(QStringLiteral("实时识别彻底关闭"));
    opening_.complete(Unit{}); // an attempt still opening ends here
    if (QWebSocket *socket = channel) {
        // Cleared before the socket is touched, so that anything triggered by closing already sees
        // no current channel.
        channel = nullptr;
        socket->disconnect(this); // our own close is not the service's
        // Closing writes the closing frame: only a connected socket has a device to write it
        // to. One that failed or dropped is aborted.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->close();
        else
            socket->abort();
        socket->deleteLater();
    }
    return Future<Unit>::ready(Unit{});
}

void ServiceSocketXunFei::onData(const QString &text) {
    LogUtils::i(QStringLiteral("收到消息:") + text);
    const Result<QJsonObject> frame = parseJsonObject(text.toUtf8());
    if (!frame.ok()) {
        LogUtils::e(QStringLiteral("讯飞结果帧无法解析: ") + frame.error());
        return;
    }
    const auto code = JsonReader::integralValue(frame->value(QStringLiteral("code")));
    // A missing or non-zero code is not reported as an error here: the model is built from an
    // object whose `result` is null. Frames that cannot be parsed are logged and dropped, and the
    // connection stays.
    const QJsonObject data = code == 0 ? frame->value(QStringLiteral("data")).toObject()
                                       : QJsonObject{{QStringLiteral("result"), QJsonValue()}};
    const Result<ModelXunFeiIAT> model = ModelXunFeiIAT::fromJson(data);
    if (!model.ok()) {
        LogUtils::e(QStringLiteral("讯飞结果帧无法解析: ") + model.error());
        return;
    }
    Q_EMIT resultReceived(model.value());
}

// Finds its socket through sender(), so it works only as a slot of a socket's signal. Dropping the
// connections keeps the disconnect that follows an error from reaching onDone() and emitting
// channelEnded twice.
void ServiceSocketXunFei::onError() {
    auto *socket = qobject_cast<QWebSocket *>(sender());
    LogUtils::e(QStringLiteral("socket错误信息") +
                redacted(socket ? socket->errorString() : QString()));
    const QString told = QStringLiteral("连接异常，请检查网络");
    ToastLayer::instance().showText(told);
    if (socket) // listening ends at the first error; the channel stays until close()
        socket->disconnect(this);
    Q_EMIT channelEnded(told);
}

void ServiceSocketXunFei::onDone() {
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    const bool codeSet = socket->property(kClosingSeen).toBool();
    const QString code = codeSet ? QString::number(socket->closeCode()) : QString();
    LogUtils::e(QStringLiteral("onDone断开==》") + socket->closeReason() + QStringLiteral("===") +
                code);
    // A service close with code 1000 shows a toast ending in "done:1000"; a connection lost
    // without the closing state shows none, and listeners receive an empty text.
    const QString told = codeSet ? QStringLiteral("xf识别语音done:") + code : QString();
    if (!told.isEmpty())
        ToastLayer::instance().showText(told);
    socket->disconnect(this);
    Q_EMIT channelEnded(told);
}
