#pragma once

#include <QIcon>
#include <QString>

// The script library's pictures (":/assets/icons/<name>.svg" and the folder picture drawn at
// build time). The resources of a static library are registered on first use.
class PhrasesAssets {
public:
    static QIcon icon(const QString &name);
    static QString folderImagePath() { return QStringLiteral(":/assets/images/icon_folder.png"); }
};
