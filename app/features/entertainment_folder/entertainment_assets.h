#pragma once

#include <QIcon>
#include <QString>

// The interaction folder screens' pictures (":/entertainment_folder/assets/icons/<name>.svg").
// The resources of a static library are registered on first use.
class EntertainmentAssets {
public:
    static QIcon icon(const QString &name);
};
