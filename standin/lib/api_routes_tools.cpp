// Document parser, version record and installer download.
#include "api_server.h"
#include "document_parser.h"

#include <QCryptographicHash>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QTcpSocket>

using Method = QHttpServerRequest::Method;
using Access = StandinApiServer::Access;

namespace {
// The result points into call.fields, so it is valid only as long as the call and its list are
// unchanged. The first match wins; nullptr means there is no such file part.
const MultipartField *fileField(const StandinCall &call, const QString &name) {
    for (const MultipartField &field : call.fields)
        if (field.isFile && field.name == name)
            return &field;
    return nullptr;
}

} // namespace

// Gives the bytes that version and download work from, so a shortFile setting shows here too. In
// halfway mode it is still the full body, although the download sends half.
QByteArray StandinApiServer::installer() const {
    return installerBody();
}

// The single source for the download body and its MD5. A shortened installer therefore still
// agrees with the digest in the version record.
QByteArray StandinApiServer::installerBody() const {
    if (version_.installer == StandinVersionOptions::Installer::shortFile)
        return installer_.left(100);
    return installer_;
}

// The handlers read version_ on each request, so a change applies from the next version query or
// download.
void StandinApiServer::setVersionOptions(const StandinVersionOptions &options) {
    version_ = options;
}

void StandinApiServer::installToolRoutes() {
    // 33 bytes repeated 64 times make 2112 bytes. Until this has run, the installer is empty.
    installer_ = QByteArray("MZ norva_desk stand-in installer\n").repeated(64);
    addRoute(QStringLiteral("/api/ajax/pdfParser"), Method::Post, Access::SignedIn,
             [](StandinCall &call) {
                 const MultipartField *file = fileField(call, QStringLiteral("file"));
                 if (!file)
                     return failure(QStringLiteral("请上传文件"));
                 // Only a text field with exactly "1" switches this on; "true" or a missing field
                 // leaves it off.
                 const bool keepStyle = std::any_of(
                     call.fields.begin(), call.fields.end(), [](const MultipartField &field) {
                         return !field.isFile && field.name == QStringLiteral("keep_style") &&
                                field.body == "1";
                     });
                 const StandinDocumentParser::Outcome parsed =
                     StandinDocumentParser::parse(file->fileName, file->body, keepStyle);
                 if (!parsed.error.isEmpty())
                     return failure(parsed.error);
                 // Trimming serves the test alone: text of nothing but white space is a failure,
                 // while other text is returned with its surrounding space intact.
                 if (parsed.text.trimmed().isEmpty())
                     return failure(QStringLiteral("未识别到文字"));
                 return ok(QJsonObject{{QStringLiteral("text"), parsed.text}});
             });
    addRoute(QStringLiteral("/api/common/version"), Method::Get, Access::Public,
             [this](StandinCall &) {
                 // Computed per request from the bytes the download would use, so it follows the
                 // current version options.
                 QByteArray md5 =
                     QCryptographicHash::hash(installerBody(), QCryptographicHash::Md5).toHex();
                 // The digest of an unrelated text is still 32 well-formed hex digits, so it can
                 // only be told apart by comparing it with the download.
                 if (version_.badDigest)
                     md5 = QCryptographicHash::hash("other", QCryptographicHash::Md5).toHex();
                 // Null, not empty, selects the default: an empty address that was set on purpose
                 // is passed on as it is. origin() needs the listening port, which is known by the
                 // time a request arrives.
                 const QString downUrl =
                     version_.downUrl.isNull()
                         ? origin() + QStringLiteral("/download/norva_desk_setup.exe")
                         : version_.downUrl;
                 QJsonObject windows{
                     {QStringLiteral("id"), 3},
                     {QStringLiteral("version_title"), version_.versionTitle},
                     {QStringLiteral("version_number"), version_.versionNumber},
                     {QStringLiteral("down_url"), downUrl},
                     {QStringLiteral("content"), version_.content},
                     {QStringLiteral("type"), 3},
                     {QStringLiteral("is_force"), 0},
                     {QStringLiteral("md5"), QString::fromLatin1(md5)},
                     {QStringLiteral("create_time"), QStringLiteral("2026-12-01 09:00:00")},
                     {QStringLiteral("update_time"), QStringLiteral("2026-12-01 09:00:00")},
                     {QStringLiteral("delete_time"), QJsonValue::Null},
                     {QStringLiteral("status"), 1}};
                 // The Android row is a copy in which only type and address are replaced; the
                 // version texts and even the MD5 are those of the Windows row.
                 QJsonObject android = windows;
                 android.insert(QStringLiteral("type"), 1);
                 android.insert(QStringLiteral("down_url"),
                                origin() + QStringLiteral("/download/norva.apk"));
                 return ok(QJsonObject{{QStringLiteral("androidRow"), android},
                                       {QStringLiteral("windowsRow"), windows}});
             });
    // Any name downloads the installer (".msi" and odd names included).
    http_.route(QStringLiteral("/download/<arg>"), QHttpServerRequest::Method::Get,
                [this](const QString &, const QHttpServerRequest &request,
                       QHttpServerResponder &&responder) {
                    // This route is registered on http_ directly, not through addRoute(), so
                    // queued faults, reply delays and holds do not touch it.
                    record(request);
                    const QByteArray body = installerBody();
                    // Written by hand for the halfway case, because the announced length has to
                    // differ from what is sent: 2112 announced, 1056 delivered.
                    QByteArray head =
                        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                        "Content-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n";
                    QTcpSocket *socket = responder.socket();
                    if (version_.installer == StandinVersionOptions::Installer::halfway) {
                        // Announces the whole length, sends half and hangs up.
                        socket->write(head + body.left(body.size() / 2));
                        socket->flush();
                        // disconnectFromHost() lets pending data go out before it closes, so the
                        // client receives the half and then sees the connection end.
                        socket->disconnectFromHost();
                        return;
                    }
                    responder.write(body, {{"Content-Type", "application/octet-stream"}});
                });
}
