#pragma once

#include "multipart_form_parser.h"
#include "standin_db.h"
#include "upload_server.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSslServer>
#include <QStringList>

#include <functional>
#include <memory>

// One request as a route handler sees it: query values (as texts) and JSON body members merged
// into params, the multipart fields of an upload, and the signed-in user when a token was valid.
struct StandinCall {
    const QHttpServerRequest *request = nullptr;
    QJsonObject params;
    QList<MultipartField> fields;
    qint64 userId = 0;
};

// What a test saw arrive: for checking the headers and the query a client sent. Only the
// beginning of a body is kept, so that a few large uploads do not hold their whole size.
struct StandinRequestRecord {
    static constexpr qsizetype kKeptBodyBytes = 64 * 1024;
    QString path;
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers{};
    QByteArray body;     // at most kKeptBodyBytes
    qint64 bodySize = 0; // the whole body's size
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// A canned reply for a request to a path (tests of the client's error handling).
struct StandinFault {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers{};
};

// What "/api/common/version" offers and how its installer download behaves. By default it
// offers the build under test itself, so no upgrade is offered.
struct StandinVersionOptions {
    enum class Installer { full, halfway, shortFile };
    qint64 versionNumber = NORVA_STANDIN_VERSION_NUMBER;
    QString versionTitle = QStringLiteral(NORVA_STANDIN_VERSION_TITLE);
    QString content = QStringLiteral("1. 跟读更准确\n2. 修复已知问题");
    // The installer address; null: the stand-in's own "/download/norva_desk_setup.exe".
    QString downUrl;
    bool badDigest = false; // the record's md5 is not the installer's
    // halfway: the length is announced and the connection closes after half of it;
    // shortFile: a 100-byte installer (its md5 matches).
    Installer installer = Installer::full;
};

// How the transcription jobs behave: each ends on its `pollsToFinish`-th status query, with
// `text` as its transcript, as a failure, or never.
struct StandinTranscriptionOptions {
    enum class Outcome { finish, fail, never };
    Outcome outcome = Outcome::finish;
    int pollsToFinish = 2;
    QString text = QStringLiteral("大家好，欢迎来到直播间。今天给大家介绍一款新产品。");
};

// The shape of "/api/course/pcIndex"'s data: a page object, a bare list of lessons, or a
// value of neither kind.
enum class StandinCourseShape { page, list, other };

// The service API over HTTPS: every endpoint the program calls, with the reply envelope
// {code, msg, time, data}, paging, sign-in by SMS code, and code 4001 for a token that was
// replaced by a newer sign-in on another computer. Other stand-in servers (event streams)
// install their routes on httpServer().
class StandinApiServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString certDir;
        QString dbPath;   // empty: in memory
        quint16 port = 0; // 0: a free port
        // The dictation configuration the home index hands out, enciphered with decipherKey the
        // way the program deciphers it (keys apiKey, apiSecret, url, host, appid); none when empty.
        QJsonObject asrConfig;
        QString decipherKey;
        // What "/api/ajax/getAccessToken" hands out as the chat bot's bearer token.
        QString botToken = QStringLiteral("pat_standin_bot_token");
        // More scripts for the demo account on a fresh database (a large library).
        int seedScripts = 0;
        // Every text served to the demo account is hostile (StandinHostileTexts).
        bool hostileTexts = false;
        // Files served under "/media/<name>" (the course clips); none when empty.
        QString mediaDir{};
        // Port of the transcription upload (0: a free one).
        quint16 uploadPort = 0;
    };

    // Base64 of the UTF-8 text XOR-ed with the key's bytes, cycling.
    static QString encipher(const QString &text, const QString &key);
    QByteArray installer() const;
    void setVersionOptions(const StandinVersionOptions &options);
    void setCourseShape(StandinCourseShape shape);
    void setMediaDir(const QString &folder) { mediaDir_ = folder; }
    QString botToken() const { return botToken_; }
    void setTranscriptionOptions(const StandinTranscriptionOptions &options);
    // The transcription upload, the server setting voice_add_url: a server of its own that
    // reads the body as it arrives.
    StandinUploadServer &uploadServer() { return upload_; }
    QString transcribeUploadUrl() const;
    // The words the sensitive-word check finds, in the order it reports them.
    void setSensitiveWords(const QStringList &words);
    // True for a token of a current sign-in (not replaced by a sign-in elsewhere); the event
    // streams on this server check their "token" header with it.
    bool tokenValid(const QByteArray &token) const;

    explicit StandinApiServer(QObject *parent = nullptr);
    ~StandinApiServer() override;

    bool start(const Options &options, QString *error);
    quint16 port() const;
    QString origin() const; // "https://127.0.0.1:<port>"
    QHttpServer &httpServer() { return http_; }
    StandinDb &db() { return *db_; }

    QList<StandinRequestRecord> requests() const;
    void clearRequests();
    // Queues a canned reply: the next request to the path gets the oldest queued one.
    void injectFault(const QString &path, const StandinFault &fault);
    // While a path is held, its requests are handled at once but their replies wait until
    // releaseReplies sends them, oldest first (a load still in flight while the user acts).
    void holdReplies(const QString &path);
    void releaseReplies(const QString &path);
    int heldReplies(const QString &path) const;
    // Holds back every reply to `path` by `ms` from the moment its request arrived (0 ends it);
    // the answer itself is made at arrival. For the race tests of lists and pickers.
    void setReplyDelay(const QString &path, int ms);
    // Runs a held-back reply; tests hand in their manual clock. A Qt timer by default.
    using Scheduler = std::function<void(int ms, QObject *context, std::function<void()> send)>;
    void setScheduler(Scheduler scheduler);
    // Marks every token of the user as replaced, as a sign-in elsewhere does.
    void signInElsewhere(qint64 userId);

    // Envelope helpers, shared with the route files.
    static QHttpServerResponse ok(const QJsonValue &data = QJsonValue::Null);
    static QHttpServerResponse failure(const QString &message, int code = 0);

    using Handler = std::function<QHttpServerResponse(StandinCall &)>;
    enum class Access { Public, SignedIn };
    void addRoute(const QString &path, QHttpServerRequest::Method method, Access access,
                  Handler handler);

private:
    // Sends a reply now, or later when its path is held or delayed.
    void sendOrDefer(const QString &path, std::function<void()> send);
    std::optional<StandinFault> takeFault(const QString &path);
    qint64 userOfToken(const QByteArray &token, bool *replaced) const;
    static QByteArray wireBytes(const QHttpServerResponse &response);
    void receiveUpload(const StandinUpload &upload, const StandinUploadServer::Respond &respond);
    QHttpServerResponse transcriptionStatus(const StandinCall &call);
    QHttpServerResponse dispatch(const QHttpServerRequest &request, Access access,
                                 const Handler &handler);
    int replyDelay(const QString &path) const;
    void record(const QHttpServerRequest &request);
    void installAccountRoutes();
    void installDialogueRoutes();
    void installInteractionRoutes();
    void installToolRoutes();
    void installMediaRoutes();
    void installTranscriptionRoutes();
    QByteArray installerBody() const;

    QHttpServer http_;
    QSslServer *tcp_; // owned by http_ once bound
    std::unique_ptr<StandinDb> db_;
    mutable QMutex mutex_;
    QList<StandinRequestRecord> requests_;
    QHash<QString, QList<StandinFault>> faults_;
    // Replies waiting for releaseReplies, per held path (a key without replies: held, none yet).
    QHash<QString, QList<std::function<void()>>> held_;
    QHash<QString, int> replyDelays_;
    Scheduler scheduler_;
    QByteArray installer_;
    StandinVersionOptions version_;
    StandinCourseShape courseShape_ = StandinCourseShape::page;
    QString mediaDir_;
    StandinUploadServer upload_;
    StandinTranscriptionOptions transcription_;
    QJsonObject asrConfig_;
    QString botToken_;
    QStringList sensitiveWords_ = {QStringLiteral("最好"), QStringLiteral("第一"),
                                   QStringLiteral("绝对"), QStringLiteral("国家级"),
                                   QStringLiteral("全网最低")};
};

// Parameter reading shared by the route files. Integers accept a JSON number or a decimal text
// (a query value); anything else, "1e+06" included, is an error.
namespace StandinParams {
bool integer(const StandinCall &call, const QString &key, qint64 *value, qint64 fallback,
             bool required = false);
QString text(const StandinCall &call, const QString &key);
bool has(const StandinCall &call, const QString &key);
QJsonObject page(StandinDb &db, const QString &countSql, const QString &selectSql,
                 const QVariantList &values, qint64 page, qint64 limit);
} // namespace StandinParams
