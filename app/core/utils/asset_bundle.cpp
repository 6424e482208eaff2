/*
 * Finds the data folder and turns relative asset paths into full ones: a folder given to setRoot
 * wins, then the library's own folder, then "data" beside the executable.
 */
#include "core/utils/asset_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {
QString &configuredRoot() {
    static QString root;
    return root;
}
} // namespace

QString AssetBundle::root() {
    if (!configuredRoot().isEmpty())
        return configuredRoot();
    Dl_info info{};
    // The address of root() itself tells dladdr which loaded module this code lives in.
    if (dladdr(reinterpret_cast<void *>(&AssetBundle::root), &info) && info.dli_fname) {
        const QString folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        if (QFileInfo(folder + "/assets").isDir())
            return folder;
    }
    return QCoreApplication::applicationDirPath() + "/data";
}

void AssetBundle::setRoot(const QString &folder) {
    configuredRoot() = folder;
}

QString AssetBundle::filePath(const QString &assetPath) {
    return QDir(root()).filePath(assetPath);
}
