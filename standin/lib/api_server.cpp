#include "api_server.h"

#include "standin_hostile_texts.h"
#include "standin_seed.h"
#include "standin_tls.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

// Header names compare without case, as HTTP requires, and the first of several equal names wins.
// A missing header and an empty one both give an empty result; hasHeader() tells them apart.
QByteArray StandinRequestRecord::header(const QByteArray &name) const {
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return {};
}

bool StandinRequestRecord::hasHeader(const QByteArray &name) const {
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

StandinApiServer::StandinApiServer(QObject *parent)
    : QObject(parent)
    , tcp_(new QSslServer(&http_))
    , scheduler_([](int ms, QObject *context, std::function<void()> send) {
        // The context object ties the timer to the server: if the server is destroyed first, the
        // reply is never sent.
        QTimer::singleShot(ms, context, std::move(send));
    }) {}
StandinApiServer::~StandinApiServer() = default;

bool StandinApiServer::start(const Options &options, QString *error) {
    const QSslConfiguration tls = StandinTls::serverConfiguration(options.certDir, error);
    if (!error->isEmpty())
        return false;
    db_ = std::make_unique<StandinDb>(options.dbPath);
    if (!db_->open(error))
        return false;
    StandinSeed::seedIfEmpty(*db_, options.seedScripts);
    if (options.hostileTexts)
        StandinHostileTexts::apply(*db_);
    botToken_ = options.botToken;
    if (!options.decipherKey.isEmpty())
        for (auto it = options.asrConfig.begin(); it != options.asrConfig.end(); ++it)
            asrConfig_.insert(it.key(), encipher(it.value().toString(), options.decipherKey));
    installAccountRoutes();
    installDialogueRoutes();
    installInteractionRoutes();
    installToolRoutes();
    mediaDir_ = options.mediaDir;
    installMediaRoutes();
    installTranscriptionRoutes();
    if (!upload_.start(tls, options.uploadPort, error))
        return false;
    tcp_->setSslConfiguration(tls);
    if (!tcp_->listen(QHostAddress::LocalHost, options.port)) {
        *error = tcp_->errorString();
        return false;
    }
    http_.bind(tcp_);
    return true;
}

// XORs the UTF-8 bytes with the repeating key: with a 3-byte key, byte 4 is combined with key byte
// 1. The same XOR undoes it. Base64 follows because the result can hold arbitrary bytes.
QString StandinApiServer::encipher(const QString &text, const QString &key) {
    QByteArray bytes = text.toUtf8();
    const QByteArray keyBytes = key.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ keyBytes[i % keyBytes.size()]);
    return QString::fromLatin1(bytes.toBase64());
}

quint16 StandinApiServer::port() const {
    return tcp_->serverPort();
}

// Contains the actual port only after start() has succeeded; before that port() is 0.
QString StandinApiServer::origin() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

// Success is code 1 in the envelope, with the time in seconds since the epoch.
QHttpServerResponse StandinApiServer::ok(const QJsonValue &data) {
    QJsonObject envelope{{QStringLiteral("code"), 1},
                         {QStringLiteral("msg"), QStringLiteral("ok")},
                         {QStringLiteral("time"), QDateTime::currentSecsSinceEpoch()}};
    envelope.insert(QStringLiteral("data"), data);
    return QHttpServerResponse(envelope);
}

// The HTTP status stays 200 here too; clients must look at code. data is present but null, so the
// envelope has the same four keys as in ok().
QHttpServerResponse StandinApiServer::failure(const QString &message, int code) {
    return QHttpServerResponse(
        QJsonObject{{QStringLiteral("code"), code},
                    {QStringLiteral("msg"), message},
                    {QStringLiteral("time"), QDateTime::currentSecsSinceEpoch()},
                    {QStringLiteral("data"), QJsonValue::Null}});
}

// A whole reply as it goes on the wire, for writing it later straight onto the connection
// (the responder cannot outlive its request).
QByteArray StandinApiServer::wireBytes(const QHttpServerResponse &response) {
    const QByteArray body = response.data();
    // The reason phrase is the same for every status, since clients go by the number.
    // Content-Length tells the client where the body ends on a connection that stays open.
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(int(response.statusCode())) + " Reply\r\n";
    bytes += "Content-Type: " + response.mimeType() + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return bytes + body;
}

// The handler runs as soon as the request arrives and only its answer waits. Changes it makes to
// the database are therefore visible to other calls before a delayed or held reply is sent.
void StandinApiServer::addRoute(const QString &path, QHttpServerRequest::Method method,
                                Access access, Handler handler) {
    http_.route(path, method,
                [this, access, handler](const QHttpServerRequest &request,
                                        QHttpServerResponder &&responder) {
                    QHttpServerResponse response = dispatch(request, access, handler);
                    const QString path = request.url().path();
                    const int delay = replyDelay(path);
                    const bool held = held_.contains(path);
                    // The usual case answers through the responder. Only a reply that has to wait
                    // is turned into raw bytes for the socket.
                    if (delay <= 0 && !held) {
                        response.write(std::move(responder));
                        return;
                    }
                    // The client may hang up while the reply waits. QPointer turns null when the
                    // socket is deleted, and the state check covers one that is closed but still
                    // exists.
                    QPointer<QTcpSocket> socket = responder.socket();
                    sendOrDefer(path, [socket, bytes = wireBytes(response)] {
                        if (socket && socket->state() == QAbstractSocket::ConnectedState)
                            socket->write(bytes);
                    });
                });
}

// A hold takes precedence over a delay, and a held reply goes out without further delay once
// released. With neither, send runs before this method returns.
void StandinApiServer::sendOrDefer(const QString &path, std::function<void()> send) {
    const int delay = replyDelay(path);
    if (held_.contains(path))
        held_[path].append(std::move(send));
    else if (delay > 0)
        scheduler_(delay, this, std::move(send));
    else
        send();
}

void StandinApiServer::holdReplies(const QString &path) {
    // Writing back the current value creates an empty list for a new path, which is what marks it
    // as held, and keeps the waiting replies if the path was held already.
    held_.insert(path, held_.value(path));
}

void StandinApiServer::releaseReplies(const QString &path) {
    // take() ends the hold before anything is sent, so a request set off by one of these replies
    // is answered normally and does not join the list being walked. Replies go out in the order
    // they were queued.
    const QList<std::function<void()>> replies = held_.take(path);
    for (const auto &send : replies)
        send();
}

int StandinApiServer::heldReplies(const QString &path) const {
    // Zero can mean that nothing waits yet or that the path is not held at all.
    return int(held_.value(path).size());
}

void StandinApiServer::setReplyDelay(const QString &path, int ms) {
    QMutexLocker lock(&mutex_);
    if (ms > 0)
        replyDelays_.insert(path, ms);
    else
        replyDelays_.remove(path);
}

int StandinApiServer::replyDelay(const QString &path) const {
    QMutexLocker lock(&mutex_);
    // A path without an entry yields 0, which the callers treat as no delay.
    return replyDelays_.value(path);
}

// The scheduler gets the milliseconds, a context object and the send function. A replacement has
// to call that function itself, or the delayed reply never leaves.
void StandinApiServer::setScheduler(Scheduler scheduler) {
    scheduler_ = std::move(scheduler);
}

void StandinApiServer::record(const QHttpServerRequest &request) {
    QMutexLocker lock(&mutex_);
    const QByteArray body = request.body();
    // Only the start of a large body is kept, with its full size beside it, so a log of many
    // uploads stays small.
    requests_.append({request.url().path(), request.url().query(QUrl::FullyEncoded),
                      request.headers(), body.left(StandinRequestRecord::kKeptBodyBytes),
                      body.size()});
    // The log holds the latest 1000 requests; the oldest one goes first.
    if (requests_.size() > 1000)
        requests_.removeFirst();
}

QList<StandinRequestRecord> StandinApiServer::requests() const {
    // The copy is made while the lock is held, so the caller can walk it while new requests come
    // in.
    QMutexLocker lock(&mutex_);
    return requests_;
}

void StandinApiServer::clearRequests() {
    QMutexLocker lock(&mutex_);
    requests_.clear();
}

void StandinApiServer::setSensitiveWords(const QStringList &words) {
    QMutexLocker lock(&mutex_);
    sensitiveWords_ = words;
}

void StandinApiServer::injectFault(const QString &path, const StandinFault &fault) {
    QMutexLocker lock(&mutex_);
    // Faults queue up per path, and each one answers a single request in the order they were
    // added.
    faults_[path].append(fault);
}

// An empty, unknown or replaced token is not valid.
bool StandinApiServer::tokenValid(const QByteArray &token) const {
    return !token.isEmpty() &&
           db_->scalar(
               QStringLiteral("SELECT COUNT(*) FROM tokens WHERE token = ? AND replaced = 0"),
               {QString::fromUtf8(token)}) == 1;
}

std::optional<StandinFault> StandinApiServer::takeFault(const QString &path) {
    QMutexLocker lock(&mutex_);
    const auto queued = faults_.find(path);
    if (queued == faults_.end())
        return std::nullopt;
    const StandinFault fault = queued->takeFirst();
    // The entry is erased with its last fault, so a path found in the map has at least one and
    // takeFirst() never meets an empty list.
    if (queued->isEmpty())
        faults_.erase(queued);
    return fault;
}

// The user a token signs in, 0 for none; `replaced` tells a token of a sign-in elsewhere.
qint64 StandinApiServer::userOfToken(const QByteArray &token, bool *replaced) const {
    *replaced = false;
    if (token.isEmpty())
        return 0;
    const QJsonObject row =
        db_->selectOne(QStringLiteral("SELECT user_id, replaced FROM tokens WHERE token = ?"),
                       {QString::fromUtf8(token)});
    *replaced = row.value(QStringLiteral("replaced")).toInt() == 1;
    // An unknown token gives an empty row, hence 0 with replaced false. A replaced token also
    // gives 0, so callers must test the flag first to tell the two apart.
    return *replaced ? 0 : row.value(QStringLiteral("user_id")).toInteger();
}

void StandinApiServer::signInElsewhere(qint64 userId) {
    // Marks the tokens the user has at this moment. They stay in the table so that userOfToken()
    // can still report them as replaced.
    db_->exec(QStringLiteral("UPDATE tokens SET replaced = 1 WHERE user_id = ?"), {userId});
}

namespace {
// Query items go in first and body fields second, so a body value overrides a query value of the
// same name. False means that the body could not be read.
bool readParams(const QHttpServerRequest &request, StandinCall *call) {
    const QList<QPair<QString, QString>> items = request.query().queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        call->params.insert(item.first, item.second);
    if (request.method() != QHttpServerRequest::Method::Post || request.body().isEmpty())
        return true;
    const QByteArray contentType = request.value("Content-Type");
    if (contentType.startsWith("multipart/form-data")) {
        // Text parts land in params as strings and remain in fields; file parts are found in
        // fields only. A form without a single part counts as unreadable.
        call->fields = MultipartFormParser::parse(contentType, request.body());
        for (const MultipartField &field : std::as_const(call->fields))
            if (!field.isFile)
                call->params.insert(field.name, QString::fromUtf8(field.body));
        return !call->fields.isEmpty();
    }
    // Any other content type is read as JSON, and the top level must be an object. Values keep
    // their JSON type here, while query and form values are strings; the StandinParams helpers
    // accept both.
    const QJsonDocument document = QJsonDocument::fromJson(request.body());
    if (!document.isObject())
        return false;
    const QJsonObject body = document.object();
    for (auto it = body.begin(); it != body.end(); ++it)
        call->params.insert(it.key(), it.value());
    return true;
}
} // namespace

QHttpServerResponse StandinApiServer::dispatch(const QHttpServerRequest &request, Access access,
                                               const Handler &handler) {
    // Comes first so that faulted and refused requests are logged too.
    record(request);
    // A fault answers before parameters and token are looked at, so it also reaches callers who
    // are not signed in, and the handler does not run.
    if (const std::optional<StandinFault> fault = takeFault(request.url().path())) {
        QHttpServerResponse response(fault->contentType, fault->body,
                                     QHttpServerResponse::StatusCode(fault->status));
        for (const auto &header : fault->headers)
            response.setHeader(header.first, header.second);
        return response;
    }
    StandinCall call;
    // Points at the caller's request, so a handler must not keep the call beyond its own run.
    call.request = &request;
    if (!readParams(request, &call))
        return failure(QStringLiteral("请求体格式错误"));
    bool replaced = false;
    call.userId = userOfToken(request.value("token"), &replaced);
    // Tested ahead of the access level: a replaced token is refused even on public routes, whereas
    // a missing one is fine there and leaves userId at 0.
    if (replaced)
        return failure(QStringLiteral("账号已在其他电脑登录"), 4001);
    if (access == Access::SignedIn && call.userId == 0)
        return failure(QStringLiteral("请先登录"));
    return handler(call);
}

namespace StandinParams {
// Missing, null and empty string all count as not given; 0 and false count as given.
bool has(const StandinCall &call, const QString &key) {
    const QJsonValue value = call.params.value(key);
    return !value.isUndefined() && !value.isNull() &&
           !(value.isString() && value.toString().isEmpty());
}

bool integer(const StandinCall &call, const QString &key, qint64 *value, qint64 fallback,
             bool required) {
    // At most 18 digits, which always fit into qint64, so the conversion below cannot overflow.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,18}$"));
    const QJsonValue raw = call.params.value(key);
    // The fallback is stored even when a required value is missing; the result alone says whether
    // the call may go on.
    if (!has(call, key)) {
        *value = fallback;
        return !required;
    }
    if (raw.isDouble()) {
        const double number = raw.toDouble();
        *value = qint64(number);
        // Converting back exposes fractions: 3.0 passes, while 3.5 becomes 3 and is refused.
        // *value has been overwritten by then, so it means nothing after false.
        return double(*value) == number;
    }
    if (raw.isString() && decimal.match(raw.toString()).hasMatch()) {
        *value = raw.toString().toLongLong();
        return true;
    }
    return false;
}

// A number sent as JSON becomes its digits, 42 giving "42", so clients may send an id either way.
// Other types give a null string.
QString text(const StandinCall &call, const QString &key) {
    const QJsonValue raw = call.params.value(key);
    return raw.isString()   ? raw.toString()
           : raw.isDouble() ? QString::number(raw.toInteger())
                            : QString();
}

// Both statements must take the same values in the same order. The paging clause is appended to
// selectSql, which therefore must not bring a LIMIT of its own.
QJsonObject page(StandinDb &db, const QString &countSql, const QString &selectSql,
                 const QVariantList &values, qint64 page, qint64 limit) {
    page = qMax<qint64>(1, page);
    // Out-of-range requests are corrected, not refused: a limit of 0 becomes 1 and 9999 becomes
    // 500.
    limit = std::clamp<qint64>(limit, 1, 500);
    const qint64 total = db.scalar(countSql, values);
    QVariantList pageValues = values;
    // Bound in the order of the placeholders, limit before offset: page 3 with 20 per page gives
    // 20 and 40.
    pageValues << limit << (page - 1) * limit;
    QJsonArray items;
    for (const QJsonObject &row :
         db.select(selectSql + QStringLiteral(" LIMIT ? OFFSET ?"), pageValues))
        items.append(row);
    // last_page rounds up: 41 rows at 20 per page give (41 + 19) / 20 = 3. No rows give 0, raised
    // to 1. A page past the end returns an empty list with current_page as asked.
    return {{QStringLiteral("total"), total},
            {QStringLiteral("per_page"), limit},
            {QStringLiteral("current_page"), page},
            {QStringLiteral("last_page"), qMax<qint64>(1, (total + limit - 1) / limit)},
            {QStringLiteral("data"), items}};
}
} // namespace StandinParams
