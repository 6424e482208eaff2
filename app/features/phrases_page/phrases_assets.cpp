/*
 * Builds icons from compiled-in resources; a function-local static runs the registration once,
 * ahead of the first lookup.
 */
#include "features/phrases_page/phrases_assets.h"

static void registerPhrasesAssets() {
    Q_INIT_RESOURCE(phrases_assets);
}

QIcon PhrasesAssets::icon(const QString &name) {
    static const bool registered = (registerPhrasesAssets(), true);
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/assets/icons/%1.svg").arg(name));
}
