// Installation of the speech model files: the engine opens model files by path, so the assets
// are copied into a machine-wide folder before first use.
#include "core/utils/tool.h"

#include "core/utils/asset_bundle.h"
#include "core/utils/log_utils.h"
#include "services/get_directory_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>

namespace {

QString machineDataRoot() {
    const QString programData = qEnvironmentVariable("PROGRAMDATA");
    if (!programData.isEmpty())
        return programData;
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\ProgramData");
#else
    return QStringLiteral("/var/lib");
#endif
}

// Runs on a pool thread: the files are tens of megabytes.
Result<QString> installAsset(const QString &source, const QString &target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("模型资源不可读 %1: %2").arg(source, in.errorString()));
    const QFileInfo existing(target);
    if (existing.exists() && existing.size() == in.size())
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
    const QString folder =
        QDir(machineDataRoot()).filePath(QStringLiteral("norva_desk/asr_models"));
    if (QDir().mkpath(folder) && QFileInfo(folder).isWritable())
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
