// Installation of the speech model files: the engine opens model files by path, so the assets
// are copied into the model folder before first use. A build that does not ship the model
// leaves it to the user to put the files into that folder themselves.
#include "core/utils/tool.h"

#include "core/utils/asset_bundle.h"
#include "core/utils/log_utils.h"
#include "services/get_directory_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

namespace {

// Windows keeps the models machine-wide. Elsewhere there is no such folder a normal user may
// create, so they go into the user's own data folder.
QString modelFolder() {
    const QString programData = qEnvironmentVariable("PROGRAMDATA");
#ifdef Q_OS_WIN
    const QString root = programData.isEmpty() ? QStringLiteral("C:\\ProgramData") : programData;
#else
    if (programData.isEmpty()) {
        const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        return userData.isEmpty() ? QString()
                                  : QDir(userData).filePath(QStringLiteral("asr_models"));
    }
    const QString &root = programData;
#endif
    return QDir(root).filePath(QStringLiteral("norva_desk/asr_models"));
}

// Runs on a pool thread: the files are tens of megabytes.
Result<QString> installAsset(const QString &source, const QString &target) {
    if (!QFileInfo::exists(source)) {
        // Not shipped: the recogniser's start tells the user when the file is not there either.
        if (!QFileInfo::exists(target))
            LogUtils::w(
                QStringLiteral("[Tool] 模型文件未随程序提供，也不在模型目录 %1").arg(target));
        return target;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("模型资源不可读 %1: %2").arg(source, in.errorString()));
    const QFileInfo existing(target);
    if (existing.isFile() && existing.size() == in.size())
        return target;
    // Written beside the target and renamed into place only when complete, so an interrupted
    // copy never leaves a file of the right name that looks installed.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("模型文件无法写入 %1: %2").arg(target, out.errorString()));
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            return fail(QStringLiteral("模型文件写入失败 %1: %2").arg(target, out.errorString()));
        }
    }
    if (in.error() != QFile::NoError) {
        out.cancelWriting();
        return fail(QStringLiteral("模型资源读取失败 %1: %2").arg(source, in.errorString()));
    }
    if (!out.commit())
        return fail(QStringLiteral("模型文件写入失败 %1: %2").arg(target, out.errorString()));
    LogUtils::i(QStringLiteral("[Tool] 模型文件已安装 %1").arg(target));
    return target;
}

} // namespace

Future<QString> Tool::_getModelTargetDirectory() {
    const QString folder = modelFolder();
    if (!folder.isEmpty() && QDir().mkpath(folder) && QFileInfo(folder).isWritable())
        return Future<QString>::ready(QDir::cleanPath(folder));
    LogUtils::w(QStringLiteral("[Tool] 模型目录无法创建 %1，改用文档目录").arg(folder));
    return GetDirectoryService::getAppDocumentsDirectory();
}

Future<QString> Tool::copyAssetFile(const QString &assetPath) {
    QObject *context = QCoreApplication::instance();
    const QString source = AssetBundle::filePath(assetPath);
    return _getModelTargetDirectory().andThen<QString>(context, [context, source,
                                                                 assetPath](const QString &folder) {
        const QString target = QDir(folder).filePath(QFileInfo(assetPath).fileName());
        Future<QString> installed;
        QThreadPool::globalInstance()->start([context, source, target, installed] {
            Result<QString> result = installAsset(source, target);
            QMetaObject::invokeMethod(
                context, [installed, result] { installed.complete(result); }, Qt::QueuedConnection);
        });
        return installed;
    });
}
