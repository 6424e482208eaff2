#pragma once

#include <QList>
#include <QString>

struct PackageInfo;

// One row of the main frame's sidebar.
struct ShellNavItem {
    QString label;
    QString route;
    QString iconAsset; // "assets/images/home/<file>.png"
};

class ShellNav {
public:
    // The nine rows, top to bottom.
    static const QList<ShellNavItem> &items();
    // A row is selected when the location's path (its query dropped) is exactly its route.
    static bool isSelected(const QString &locationPath, const QString &route);
    // "版本 v1.2.3 (45)": "--" while the version is unknown, no brackets without a build number.
    static QString versionText(const PackageInfo &info);
};
