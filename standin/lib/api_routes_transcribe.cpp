// Transcription jobs: the upload on a server of its own (its body read as it arrives) and the
// status query of the API.
#include "api_server.h"

#include <QMutexLocker>
#include <QUuid>

using Method = QHttpServerRequest::Method;
using Access = StandinApiServer::Access;

namespace {
// Used both for the address given out and for the check in receiveUpload(), so the two cannot
// drift apart.
const QString kUploadPath = QStringLiteral("/api/transcribe/upload");
} // namespace

void StandinApiServer::installTranscriptionRoutes() {
    upload_.setHandler([this](const StandinUpload &upload, StandinUploadServer::Respond respond) {
        receiveUpload(upload, respond);
    });
    addRoute(QStringLiteral("/api/transcribe/status"), Method::Get, Access::SignedIn,
             [this](StandinCall &call) { return transcriptionStatus(call); });
}

// Holds the real port only once start() has brought the upload server up.
QString StandinApiServer::transcribeUploadUrl() const {
    return upload_.origin() + kUploadPath;
}

// The options are read when a status is queried, not at upload, so a change also affects jobs that
// are still running.
void StandinApiServer::setTranscriptionOptions(const StandinTranscriptionOptions &options) {
    QMutexLocker lock(&mutex_);
    transcription_ = options;
}

// Does for uploads what dispatch() does for the other calls: log, queued fault, token, body, then
// the work. Here the token is checked before the form, so a caller who is not signed in hears
// about that first.
void StandinApiServer::receiveUpload(const StandinUpload &upload,
                                     const StandinUploadServer::Respond &respond) {
    {
        // The lock ends with this block because takeFault() and sendOrDefer() below lock mutex_
        // themselves.
        QMutexLocker lock(&mutex_);
        requests_.append(
            {upload.path, upload.query, upload.headers, upload.keptBody, upload.bodySize});
        if (requests_.size() > 1000)
            requests_.removeFirst();
    }
    // The lambda runs at once. It lets each check return early while all outcomes, errors
    // included, leave through the one sendOrDefer() below and so obey delays and holds.
    const QHttpServerResponse response = [&]() -> QHttpServerResponse {
        if (upload.path != kUploadPath || upload.method != "POST")
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        if (const std::optional<StandinFault> fault = takeFault(upload.path))
            return QHttpServerResponse(fault->contentType, fault->body,
                                       QHttpServerResponse::StatusCode(fault->status));
        bool replaced = false;
        const qint64 userId = userOfToken(upload.header("token"), &replaced);
        if (replaced)
            return failure(QStringLiteral("账号已在其他电脑登录"), 4001);
        if (userId == 0)
            return failure(QStringLiteral("请先登录"));
        if (!upload.multipartReadable)
            return failure(QStringLiteral("请求体格式错误"));
        // An empty file is treated like a missing one.
        const MultipartStreamReader::Part *file = upload.part(QStringLiteral("file"), true);
        if (!file || file->size == 0)
            return failure(QStringLiteral("请上传音视频文件"));
        // Id128 gives 32 hex digits without dashes or braces; the first 16 serve as the job
        // number.
        const QString fileNo = QUuid::createUuid().toString(QUuid::Id128).left(16);
        const QString name = file->field.fileName;
        // The job starts with status 0, still running. The uploaded name goes into title and
        // filename; transcriptionStatus() looks for "fail" in the latter.
        db_->exec(QStringLiteral("INSERT INTO transcriptions (user_id, file_no, title, filename, "
                                 "file_size, status, upload_time) VALUES (?, ?, ?, ?, ?, 0, ?)"),
                  {userId, fileNo, name, name, file->size, StandinDb::now()});
        return ok(QJsonObject{{QStringLiteral("file_no"), fileNo}});
    }();
    // The reply is turned into bytes now and respond is copied, since the send may run long after
    // this method has returned.
    sendOrDefer(upload.path, [respond, bytes = wireBytes(response)] { respond(bytes); });
}

// A job ends on its configured status query (a file whose name holds "fail" always fails).
QHttpServerResponse StandinApiServer::transcriptionStatus(const StandinCall &call) {
    const QString fileNo = StandinParams::text(call, QStringLiteral("file_no"));
    // The user is part of the condition, so a job of somebody else looks the same as one that does
    // not exist.
    const QJsonObject job = db_->selectOne(
        QStringLiteral("SELECT * FROM transcriptions WHERE file_no = ? AND user_id = ?"),
        {fileNo, call.userId});
    if (job.isEmpty())
        return failure(QStringLiteral("任务不存在"));
    StandinTranscriptionOptions options;
    {
        // Copied under the lock so that outcome, poll count and text come from one setting.
        QMutexLocker lock(&mutex_);
        options = transcription_;
    }
    using Outcome = StandinTranscriptionOptions::Outcome;
    // This query counts as well: with pollsToFinish at 3, the first two answers report 0 and the
    // third ends the job.
    const qint64 polls = job.value(QStringLiteral("polls")).toInteger() + 1;
    qint64 status = job.value(QStringLiteral("status")).toInteger();
    // Only a running job can change, so 2 (done) and -1 (failed) are final. Outcome::never wins
    // even over a file name with "fail".
    if (status == 0 && options.outcome != Outcome::never && polls >= options.pollsToFinish) {
        const bool fails =
            options.outcome == Outcome::fail ||
            job.value(QStringLiteral("filename")).toString().contains(QStringLiteral("fail"));
        status = fails ? -1 : 2;
    }
    // status is bound twice, once for the column and once for the CASE that keeps complete_time
    // NULL while the job runs.
    db_->exec(QStringLiteral("UPDATE transcriptions SET polls = ?, status = ?, complete_time = "
                             "CASE WHEN ? = 0 THEN NULL ELSE datetime('now', 'localtime') END "
                             "WHERE file_no = ?"),
              {polls, status, status, fileNo});
    // Read again after the update so that the answer carries the new status and time. The inner
    // SELECT adds a fixed duration, and the outer one leaves out polls.
    QJsonObject data = db_->selectOne(
        QStringLiteral("SELECT id, title, user_id, file_no, times, filename, file_size, "
                       "complete_time, upload_time, status FROM (SELECT *, '00:01:05' AS times "
                       "FROM transcriptions) WHERE file_no = ?"),
        {fileNo});
    // The text is not stored with the job; it comes from the options in force at this query.
    if (status == 2)
        data.insert(QStringLiteral("content"), options.text);
    if (status == -1) {
        data.insert(QStringLiteral("error_code"), QStringLiteral("26601"));
        data.insert(QStringLiteral("error_msg"), QStringLiteral("音频中没有可识别的语音"));
    }
    return ok(data);
}
