/*
 * Plays a speech dictation service over secure WebSockets. The gate consults checkHandshake() and
 * reports accepted sockets, which this class then owns and tracks in sockets_. Incoming text goes
 * to onText(), which reports it by signal and answers from script_, a queue shared by the
 * connections, so a scripted frame goes out once. Nothing is remembered per connection: a frame's
 * kind is read from its own keys.
 */
#include "realtime/dictation_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QWebSocket>

namespace {
// Form decoding of a raw query: "+" is a space, then percent-decoding.
QHash<QString, QString> formQuery(const QUrl &url) {
    QHash<QString, QString> values;
    // The fully encoded form is needed so that a literal "+" and "%2B" can still be told apart.
    const QByteArray raw = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray &pair : raw.split('&')) {
        // Only the first "=" splits, so Base64 padding survives: "a=YQ==" gives the value "YQ==".
        // A pair without "=" is dropped, and a repeated name keeps its last value.
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray value = pair.mid(equals + 1);
        // Must come before percent-decoding: "a%2Bb+c" becomes "a+b c", whereas the other order
        // would turn the encoded plus into a space as well.
        value.replace('+', ' ');
        values.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(equals))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return values;
}

QHash<QString, QString> authorizationFields(const QString &text) {
    QHash<QString, QString> fields;
    // Collects name="value" pairs wherever they stand; the text between them is ignored, so
    // separators are not checked.
    static const QRegularExpression field(QStringLiteral(R"re((\w+)="([^"]*)")re"));
    for (auto match = field.globalMatch(text); match.hasNext();) {
        const auto m = match.next();
        fields.insert(m.captured(1), m.captured(2));
    }
    return fields;
}

// Gives an invalid time when the text lacks " GMT" or does not fit the format. The locale is fixed
// so that English day and month names parse on any system.
QDateTime parseHttpDate(const QString &text) {
    QString plain = text;
    if (!plain.endsWith(QLatin1String(" GMT")))
        return {};
    plain.chop(4);
    QDateTime time = QLocale(QLocale::English, QLocale::UnitedStates)
                         .toDateTime(plain, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    // Parsing yields local time; this relabels the same clock digits as UTC without converting
    // them. On a machine at UTC+8 the result would otherwise be eight hours off.
    time.setTimeSpec(Qt::UTC);
    return time;
}
} // namespace

DictationServer::DictationServer(DictationAccount account, const QSslConfiguration &tls,
                                 QObject *parent)
    : QObject(parent)
    , account_(std::move(account))
    , gate_(
          QStringLiteral("/v2/iat"),
          [this](const WebSocketGate::Handshake &h) { return checkHandshake(h); }, tls)
    , now_([] { return QDateTime::currentDateTimeUtc(); })
    , script_(
          {resultFrame(QStringLiteral("你好"), 1, 1), resultFrame(QStringLiteral("世界"), 2, 2)}) {
    connect(&gate_, &WebSocketGate::refused, this, [this](int status) { Q_EMIT refused(status); });
    connect(&gate_, &WebSocketGate::accepted, this, [this](QWebSocket *socket, const QUrl &url) {
        socket->setParent(this);
        sockets_.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onText(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            sockets_.removeAll(socket);
            // The socket is still emitting this signal, so its deletion is left to the event loop.
            socket->deleteLater();
        });
        Q_EMIT connected(url);
    });
}

DictationServer::~DictationServer() {
    // Deleting an open socket can emit disconnected. Emptying the list and cutting the connections
    // first keeps that handler from running during destruction.
    for (QWebSocket *socket : std::exchange(sockets_, {})) {
        socket->disconnect(this);
        delete socket;
    }
}

bool DictationServer::listen(const QHostAddress &address, quint16 port) {
    return gate_.listen(address, port);
}

// Returns 0 when the checks pass, otherwise the HTTP status of the refusal. The date is judged
// last, so a stale date with a wrong signature gives 401, not 403.
int DictationServer::checkHandshake(const WebSocketGate::Handshake &handshake) const {
    const auto query = formQuery(handshake.url);
    const QString host = query.value(QStringLiteral("host"));
    const QString date = query.value(QStringLiteral("date"));
    const auto authorization =
        QByteArray::fromBase64Encoding(query.value(QStringLiteral("authorization")).toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!authorization || host != QString::fromLatin1(handshake.headers.value("host")))
        return 401;
    const auto fields = authorizationFields(QString::fromUtf8(*authorization));
    const QString signatureText = QStringLiteral("host: ") + host + QStringLiteral("\ndate: ") +
                                  date + QStringLiteral("\nGET /v2/iat HTTP/1.1");
    const QString expected = QString::fromLatin1(
        QMessageAuthenticationCode::hash(signatureText.toUtf8(), account_.apiSecret.toUtf8(),
                                         QCryptographicHash::Sha256)
            .toBase64());
    if (fields.value(QStringLiteral("api_key")) != account_.apiKey ||
        fields.value(QStringLiteral("algorithm")) != QLatin1String("hmac-sha256") ||
        fields.value(QStringLiteral("headers")) != QLatin1String("host date request-line") ||
        fields.value(QStringLiteral("signature")) != expected)
        return 401;
    const QDateTime sent = parseHttpDate(date);
    // Exactly 300 seconds either way still passes.
    if (!sent.isValid() || qAbs(sent.secsTo(now_())) > kMaxSkewSeconds)
        return 403;
    return 0;
}

void DictationServer::onText(QWebSocket *socket, const QString &text) {
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    // A frame with "common" uses up no scripted answer, and audio inside it is not reported. Text
    // that is not a JSON object becomes an empty one and so counts as an audio frame with no
    // bytes.
    if (frame.contains(QStringLiteral("common"))) {
        Q_EMIT firstFrameReceived(frame);
        const QString appId = frame.value(QStringLiteral("common"))
                                  .toObject()
                                  .value(QStringLiteral("app_id"))
                                  .toString();
        if (appId != account_.appId) {
            // Sent ahead of the close so that the client can read the error code first.
            socket->sendTextMessage(
                QString::fromUtf8(errorFrame(10106, QStringLiteral("invalid app_id"))));
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          QStringLiteral("invalid app_id"));
        }
        return;
    }
    const QJsonObject data = frame.value(QStringLiteral("data")).toObject();
    Q_EMIT audioReceived(
        QByteArray::fromBase64(data.value(QStringLiteral("audio")).toString().toLatin1()));
    // Once the script is used up, audio is still reported by signal but gets no answer.
    if (!script_.isEmpty())
        socket->sendTextMessage(QString::fromUtf8(script_.dequeue()));
}

void DictationServer::closeAll(int code) {
    for (QWebSocket *socket : std::as_const(sockets_))
        socket->close(QWebSocketProtocol::CloseCode(code), QStringLiteral("closed by the service"));
}

void DictationServer::dropAll() {
    for (QWebSocket *socket : std::as_const(sockets_))
        socket->abort();
}

QByteArray DictationServer::resultFrame(const QString &word, int status, int sn) {
    return dynamicFrame({sn, QStringLiteral("apd"), {}, {word}, status});
}

QByteArray DictationServer::dynamicFrame(const Frame &frame) {
    QJsonArray ws;
    for (const QString &word : frame.words)
        ws.append(QJsonObject{{"bg", 0}, {"cw", QJsonArray{QJsonObject{{"sc", 0}, {"w", word}}}}});
    QJsonObject result{{"sn", frame.sn}, {"ls", frame.status == 2}, {"bg", 0},
                       {"ed", 0},        {"pgs", frame.pgs},        {"ws", ws}};
    // "rg" is left out rather than sent empty. For example, resultFrame("世界", 2, 2) gives "sn" 2,
    // "ls" true and "status" 2, with no "rg".
    if (!frame.rg.isEmpty()) {
        QJsonArray rg;
        for (qint64 serial : frame.rg)
            rg.append(serial);
        result.insert(QStringLiteral("rg"), rg);
    }
    const QJsonObject answer{{"code", 0},
                             {"message", "success"},
                             {"sid", "iat-standin"},
                             {"data", QJsonObject{{"result", result}, {"status", frame.status}}}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QByteArray DictationServer::errorFrame(int code, const QString &message) {
    return QJsonDocument(QJsonObject{{"code", code}, {"message", message}, {"sid", "iat-standin"}})
        .toJson(QJsonDocument::Compact);
}
