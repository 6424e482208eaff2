#pragma once

#include <QString>

// The application's assets: files shipped in the "assets" folder of the data folder beside
// the application library. Asset paths are relative to the data folder
// ("assets/<folder>/<file>").
class AssetBundle {
public:
    static QString root();
    // The data folder to read assets from (the application entry, tests).
    static void setRoot(const QString &folder);
    static QString filePath(const QString &assetPath);
};
