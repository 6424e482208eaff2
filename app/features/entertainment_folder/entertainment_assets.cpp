/*
 * Gives icons by name from the library's embedded resources, which are registered once, before the
 * first lookup.
 */
#include "features/entertainment_folder/entertainment_assets.h"

static void registerEntertainmentFolderAssets() {
    Q_INIT_RESOURCE(entertainment_folder_assets);
}

QIcon EntertainmentAssets::icon(const QString &name) {
    static const bool registered = (registerEntertainmentFolderAssets(), true);
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/entertainment_folder/assets/icons/%1.svg").arg(name));
}
