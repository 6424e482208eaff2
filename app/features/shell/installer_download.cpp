/*
 * Fetches an installer straight into a file and, as a separate step, checks such a file by size
 * and MD5. run() creates an object that owns itself: start() opens the file and sends the request,
 * the reply's signals write the body and restart a single timer, and onFinished() works out the
 * result. Each outcome passes through end(), which completes the future and schedules the
 * deletion. A failed run leaves the partial file where it is, for the caller to remove.
 */
#include "features/shell/installer_download.h"

#include "core/api/tls_trust.h"
#include "core/utils/clock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
constexpr qint64 kMinimumInstallerBytes = 512;
}

Future<Unit> InstallerDownload::run(const QUrl &url, const QString &targetPath,
                                    ProgressCallback progress) {
    auto *download = new InstallerDownload(targetPath, std::move(progress));
    download->start(url);
    // Reading future_ is still valid if start() has already failed, because end() uses
    // deleteLater() and does not delete at once.
    return download->future_;
}

InstallerDownload::InstallerDownload(QString targetPath, ProgressCallback progress)
    : targetPath_(std::move(targetPath))
    , progress_(std::move(progress))
    , network_(new QNetworkAccessManager(this)) {
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void InstallerDownload::start(const QUrl &url) {
    file_ = new QFile(targetPath_, this);
    // A later download of the same name replaces the file; only its owner may read it.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        end(fail(QStringLiteral("无法写入 %1: %2").arg(targetPath_, file_->errorString())));
        return;
    }
    file_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QNetworkRequest request(url);
    request.setSslConfiguration(TlsTrust::configuration());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    reply_ = network_->get(request);
    TlsTrust::watch(reply_, {QStringLiteral("[TLS][Upgrade]")});
    timer_ = new ClockTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &ClockTimer::timeout, this, [this] {
        // Set before abort(), which makes the reply emit finished(), so that onFinished() can tell
        // a timeout from a network error.
        timedOut_ = true;
        reply_->abort();
    });
    timer_->start(connectTimeoutMs);
    // The arrival of the headers ends the 30 s connect limit; from here on the same timer counts
    // silence, and each chunk starts it again.
    connect(reply_, &QNetworkReply::metaDataChanged, this,
            [this] { timer_->start(receiveTimeoutMs); });
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        timer_->start(receiveTimeoutMs);
        const QByteArray bytes = reply_->readAll();
        if (file_->write(bytes) != bytes.size()) {
            writeFailed_ = true;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Qt reports a total of -1 when the size is unknown, which becomes nullopt.
        if (progress_)
            progress_({received, total > 0 ? std::optional<qint64>(total) : std::nullopt});
    });
    connect(reply_, &QNetworkReply::finished, this, &InstallerDownload::onFinished);
}

void InstallerDownload::onFinished() {
    timer_->stop();
    // Bytes not yet taken by the readyRead handler are still in the reply.
    const QByteArray rest = reply_->readAll();
    if (!writeFailed_ && file_->write(rest) != rest.size())
        writeFailed_ = true;
    file_->close();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The object's own flags are asked first: abort() also leaves a cancel error in the reply,
    // which would hide the real cause.
    if (timedOut_)
        return end(fail(QStringLiteral("下载超时")));
    if (writeFailed_)
        return end(fail(QStringLiteral("写入安装包失败: %1").arg(file_->errorString())));
    if (reply_->error() != QNetworkReply::NoError)
        return end(fail(reply_->errorString()));
    // Without a status attribute toInt() gives 0, which fails here too.
    if (status < 200 || status > 399)
        return end(fail(QStringLiteral("下载失败 HTTP %1").arg(status)));
    end(Unit{});
}

void InstallerDownload::end(Result<Unit> result) {
    future_.complete(std::move(result));
    if (reply_)
        reply_->deleteLater();
    deleteLater();
}

Result<Unit> verifyInstaller(const QString &path, const QString &expectedMd5) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() < kMinimumInstallerBytes)
        return fail(QStringLiteral("下载文件异常"));
    const QString expected = expectedMd5.trimmed().toLower();
    // A missing digest is an error, not a reason to skip the comparison.
    if (expected.isEmpty())
        return fail(QStringLiteral("安装包缺少 MD5"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取安装包: %1").arg(file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return fail(QStringLiteral("无法读取安装包: %1").arg(file.errorString()));
    const QString actual = QString::fromLatin1(hash.result().toHex());
    if (actual != expected)
        return fail(QStringLiteral("MD5 不符: 应为 %1, 实为 %2").arg(expected, actual));
    return Unit{};
}
