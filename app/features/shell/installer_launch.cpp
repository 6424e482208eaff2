/*
 * Takes an upgrade row from its address to a started installer, with a progress dialog over the
 * page. start() checks the address, opens the dialog, makes a fresh folder and hands over to
 * InstallerDownload; onDownloaded() verifies the file and launches it. Problems after the address
 * checks go through failed(), and each path ends in finish(), which completes the future and
 * schedules the run's deletion. The future carries Unit whatever happened, so a caller learns only
 * that the run is over.
 */
#include "features/shell/installer_launch.h"

#include "core/platform/process_launcher.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "features/shell/installer_download.h"
#include "features/shell/installer_file_name.h"
#include "features/shell/upgrade_progress_card.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

namespace {
const QString kFailure = QStringLiteral("下载或启动安装失败，请检查网络后重试");

// The pointer turns null when the page is destroyed, so it has to be asked again after each wait.
bool stillShown(const QPointer<QWidget> &context) {
    return context && context->isVisible();
}

void toastIfShown(const QPointer<QWidget> &context, const QString &text) {
    if (stillShown(context))
        ToastLayer::instance().showText(text);
}

// A fresh folder for this download, readable by its owner only.
Result<QString> makeDownloadFolder() {
    QTemporaryDir folder(
        QDir(QDir::tempPath()).filePath(QStringLiteral("norva_desk_update_XXXXXX")));
    if (!folder.isValid())
        return fail(QStringLiteral("无法创建下载目录: %1").arg(folder.errorString()));
    // Otherwise the folder would be deleted when this function returns, before anything is
    // downloaded.
    folder.setAutoRemove(false);
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder.path();
}

// One download, from the progress dialog to the start of the installer; deletes itself.
class InstallerLaunchRun : public QObject {
public:
    InstallerLaunchRun(QWidget *context, AndroidRow row)
        : context_(context)
        , row_(std::move(row)) {}

    Future<Unit> start() {
        const QString address = row_.downUrl.trimmed();
        if (address.isEmpty()) {
            toastIfShown(context_, QStringLiteral("未配置安装包下载地址（down_url）"));
            return finish();
        }
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() ||
            (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
            url.host().isEmpty()) {
            LogUtils::e(QStringLiteral("[Upgrade] 安装包地址无效 \"%1\"").arg(address));
            toastIfShown(context_, QStringLiteral("安装包地址无效"));
            return finish();
        }
        showProgress();
        const Result<QString> folder = makeDownloadFolder();
        if (!folder.ok()) {
            failed(folder.error());
            // failed() has already completed result_, and deleteLater() keeps the object alive for
            // this return.
            return result_;
        }
        folder_ = folder.value();
        target_ = QDir(folder_).filePath(installerFileName(url));
        // The callback is held by the download, not by this run, so it refers to the progress
        // value through a QPointer.
        InstallerDownload::run(
            url, target_,
            [progress = QPointer<BytesProgressValue>(progress_)](const BytesProgress &value) {
                if (progress)
                    progress->setValue(value);
            })
            .then(this, [this](const Result<Unit> &download) {
                if (!download.ok())
                    return failed(download.error());
                onDownloaded();
            });
        return result_;
    }

private:
    void showProgress() {
        progress_ = new BytesProgressValue(this);
        OverlayDialog::Options options;
        // Neither a click outside nor Escape cancels the download, so neither may close its
        // dialog.
        options.rejectOnOutsideClick = false;
        options.rejectOnEscape = false;
        dialog_ = new OverlayDialog(context_, options);
        dialog_->setCard(new UpgradeProgressCard(progress_));
        dialog_->open();
    }

    void onDownloaded() {
        const Result<Unit> verified = verifyInstaller(target_, row_.md5);
        if (!verified.ok())
            return failed(verified.error());
        // The page may have gone while the download went on; the installer is then not started,
        // though the file passed its checks.
        if (!stillShown(context_)) {
            LogUtils::i(QStringLiteral("[Upgrade] 页面已关闭, 不启动安装包"));
            closeProgress();
            finish();
            return;
        }
        closeProgress();
        // An .msi is a package, not a program, so msiexec has to open it. There the user follows a
        // wizard and the application keeps running; the other branch passes switches for an
        // unattended install and quits the application.
        if (target_.endsWith(QStringLiteral(".msi"), Qt::CaseInsensitive)) {
            const Result<Unit> started = ProcessLauncher::instance().start(
                {QStringLiteral("msiexec.exe"), {QStringLiteral("/i"), target_}, {}});
            if (!started.ok())
                return failed(started.error());
            toastIfShown(context_, QStringLiteral("已启动安装程序，请按向导完成更新"));
            finish();
            return;
        }
        const Result<Unit> started = ProcessLauncher::instance().start(
            {target_,
             {QStringLiteral("/SILENT"), QStringLiteral("/NORESTART"),
              QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/FORCECLOSEAPPLICATIONS")},
             folder_});
        if (!started.ok())
            return failed(started.error());
        toastIfShown(context_, QStringLiteral("正在安装更新，应用即将退出…"));
        // The timer hangs on the application object because finish() below schedules this run for
        // deletion, and the exit must not depend on it.
        Clock::singleShot(InstallerLaunch::exitDelayMs, QCoreApplication::instance(),
                          [] { ProcessLauncher::instance().exitProgram(0); });
        finish();
    }

    void failed(const QString &error) {
        // folder_ is still empty if the folder could not be made. The removal below must then be
        // skipped, since a QDir with an empty path means the current directory.
        LogUtils::e(QStringLiteral("[Upgrade] 下载或启动安装失败 ") + error);
        // Nothing unverified stays behind.
        if (!folder_.isEmpty())
            QDir(folder_).removeRecursively();
        closeProgress();
        toastIfShown(context_, kFailure);
        finish();
    }

    // Clearing the pointer makes a second call do nothing: onDownloaded() closes the dialog before
    // the launch, and finish() calls this again.
    void closeProgress() {
        if (dialog_)
            dialog_->done(0);
        dialog_.clear();
    }

    Future<Unit> finish() {
        closeProgress();
        result_.complete(Unit{});
        deleteLater();
        return result_;
    }

    QPointer<QWidget> context_;
    AndroidRow row_;
    QPointer<OverlayDialog> dialog_;
    BytesProgressValue *progress_ = nullptr;
    QString folder_;
    QString target_;
    Future<Unit> result_;
};
} // namespace

Future<Unit> InstallerLaunch::downloadAndLaunch(QWidget *context, const AndroidRow &row) {
    // The run keeps its own copy of the row, so the caller's may go away while the download is
    // under way.
    auto *run = new InstallerLaunchRun(context, row);
    return run->start();
}
