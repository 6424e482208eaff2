// Document parser, transcription jobs, version record and installer download.
#include "api_server.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QUuid>

using Method = QHttpServerRequest::Method;
using Access = StandinApiServer::Access;

namespace {
const MultipartField *fileField(const StandinCall &call, const QString &name) {
    for (const MultipartField &field : call.fields)
        if (field.isFile && field.name == name)
            return &field;
    return nullptr;
}

// A stand-in "parser": the text of a PDF's literal strings "(…) Tj", or the bytes as UTF-8
// when the upload is plain text.
QString extractText(const QByteArray &pdf) {
    if (!pdf.startsWith("%PDF"))
        return QString::fromUtf8(pdf);
    QStringList pieces;
    int at = 0;
    while ((at = pdf.indexOf('(', at)) >= 0) {
        const int end = pdf.indexOf(')', at);
        if (end < 0)
            break;
        if (pdf.mid(end + 1, 4).trimmed().startsWith("Tj"))
            pieces << QString::fromUtf8(pdf.mid(at + 1, end - at - 1));
        at = end + 1;
    }
    return pieces.join(QLatin1Char('\n'));
}
} // namespace

void StandinApiServer::installToolRoutes() {
    installer_ = QByteArray("MZ norva_desk stand-in installer\n").repeated(64);
    addRoute(QStringLiteral("/api/ajax/pdfParser"), Method::Post, Access::SignedIn,
             [](StandinCall &call) {
                 const MultipartField *file = fileField(call, QStringLiteral("file"));
                 if (!file)
                     return failure(QStringLiteral("请上传文件"));
                 const QString text = extractText(file->body);
                 if (text.trimmed().isEmpty())
                     return failure(QStringLiteral("未识别到文字"));
                 return ok(QJsonObject{{QStringLiteral("text"), text}});
             });
    addRoute(QStringLiteral("/api/transcribe/upload"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 const MultipartField *file = fileField(call, QStringLiteral("file"));
                 if (!file || file->body.isEmpty())
                     return failure(QStringLiteral("请上传音视频文件"));
                 const QString fileNo = QUuid::createUuid().toString(QUuid::Id128).left(16);
                 db_->exec(QStringLiteral("INSERT INTO transcriptions (user_id, file_no, title, "
                                          "filename, file_size, status,"
                                          " upload_time) VALUES (?, ?, ?, ?, ?, 0, ?)"),
                           {call.userId, fileNo, file->fileName, file->fileName,
                            qint64(file->body.size()), StandinDb::now()});
                 return ok(QJsonObject{{QStringLiteral("file_no"), fileNo}});
             });
    // A job finishes on its second status query; a file whose name holds "fail" fails.
    addRoute(
        QStringLiteral("/api/transcribe/status"), Method::Get, Access::SignedIn,
        [this](StandinCall &call) {
            const QString fileNo = StandinParams::text(call, QStringLiteral("file_no"));
            const QJsonObject job = db_->selectOne(
                QStringLiteral("SELECT * FROM transcriptions WHERE file_no = ? AND user_id = ?"),
                {fileNo, call.userId});
            if (job.isEmpty())
                return failure(QStringLiteral("任务不存在"));
            const qint64 polls = job.value(QStringLiteral("polls")).toInteger() + 1;
            qint64 status = job.value(QStringLiteral("status")).toInteger();
            if (polls >= 2 && status == 0)
                status = job.value(QStringLiteral("filename"))
                                 .toString()
                                 .contains(QStringLiteral("fail"))
                             ? -1
                             : 2;
            db_->exec(QStringLiteral(
                          "UPDATE transcriptions SET polls = ?, status = ?, complete_time = CASE "
                          "WHEN ? = 0"
                          " THEN NULL ELSE datetime('now', 'localtime') END WHERE file_no = ?"),
                      {polls, status, status, fileNo});
            QJsonObject data =
                db_->selectOne(QStringLiteral("SELECT id, title, user_id, file_no, times, "
                                              "filename, file_size, complete_time, upload_time,"
                                              " status FROM (SELECT *, '00:01:05' AS times FROM "
                                              "transcriptions) WHERE file_no = ?"),
                               {fileNo});
            if (status == 2)
                data.insert(QStringLiteral("content"),
                            QStringLiteral("大家好，欢迎来到直播间。今天给大家介绍一款新产品。"));
            return ok(data);
        });
    addRoute(QStringLiteral("/api/common/version"), Method::Get, Access::Public,
             [this](StandinCall &) {
                 const QByteArray md5 =
                     QCryptographicHash::hash(installer_, QCryptographicHash::Md5).toHex();
                 QJsonObject windows{
                     {QStringLiteral("id"), 3},
                     {QStringLiteral("version_title"), QStringLiteral("6.9.0")},
                     {QStringLiteral("version_number"), 690},
                     {QStringLiteral("down_url"),
                      origin() + QStringLiteral("/download/norva_desk_setup.exe")},
                     {QStringLiteral("content"), QStringLiteral("1. 跟读更准确\n2. 修复已知问题")},
                     {QStringLiteral("type"), 3},
                     {QStringLiteral("is_force"), 0},
                     {QStringLiteral("md5"), QString::fromLatin1(md5)},
                     {QStringLiteral("create_time"), QStringLiteral("2026-12-01 09:00:00")},
                     {QStringLiteral("update_time"), QStringLiteral("2026-12-01 09:00:00")},
                     {QStringLiteral("delete_time"), QJsonValue::Null},
                     {QStringLiteral("status"), 1}};
                 QJsonObject android = windows;
                 android.insert(QStringLiteral("type"), 1);
                 android.insert(QStringLiteral("down_url"),
                                origin() + QStringLiteral("/download/norva.apk"));
                 return ok(QJsonObject{{QStringLiteral("androidRow"), android},
                                       {QStringLiteral("windowsRow"), windows}});
             });
    http_.route(QStringLiteral("/download/norva_desk_setup.exe"), QHttpServerRequest::Method::Get,
                [this](const QHttpServerRequest &request) {
                    record(request);
                    return QHttpServerResponse("application/octet-stream", installer_);
                });
}
