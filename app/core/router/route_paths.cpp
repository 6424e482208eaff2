/*
 * Joins the id and mode name into a location; official=false leaves its query key out.
 */
#include "core/router/route_paths.h"

QString RoutePaths::boardWithIdAndMode(qint64 id, PrompterType mode, bool official) {
    QString path = QStringLiteral("/board/%1?mode=%2").arg(id).arg(prompterTypeName(mode));
    if (official)
        path += QStringLiteral("&official=1");
    return path;
}
