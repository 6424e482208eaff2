#pragma once

#include "core/async/future.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class ClockTimer;

// Bytes of a download so far and its total, none when the server does not say.
struct BytesProgress {
    qint64 received = 0;
    std::optional<qint64> total;
};

// Downloads an installer to a file with a web client of its own (not the service client: no
// service headers, no reply envelope): 30 s to connect, up to an hour of silence while
// receiving, redirects followed but never from HTTPS to HTTP, statuses 200 to 399 accepted.
// The body goes straight to the file as it arrives; a download that ends early fails.
class InstallerDownload : public QObject {
    Q_OBJECT
public:
    static constexpr int connectTimeoutMs = 30 * 1000;
    static constexpr int receiveTimeoutMs = 3600 * 1000;

    using ProgressCallback = std::function<void(const BytesProgress &)>;
    static Future<Unit> run(const QUrl &url, const QString &targetPath, ProgressCallback progress);

private:
    InstallerDownload(QString targetPath, ProgressCallback progress);
    void start(const QUrl &url);
    void onFinished();
    void end(Result<Unit> result);

    QString targetPath_;
    ProgressCallback progress_;
    QNetworkAccessManager *network_;
    QNetworkReply *reply_ = nullptr;
    QFile *file_ = nullptr;
    ClockTimer *timer_ = nullptr;
    bool timedOut_ = false;
    bool writeFailed_ = false;
    Future<Unit> future_;
};

// The checks before an installer may start: the file exists, holds at least 512 bytes and its
// MD5 digest equals `expectedMd5` (hexadecimal, case and surrounding blanks ignored).
Result<Unit> verifyInstaller(const QString &path, const QString &expectedMd5);
