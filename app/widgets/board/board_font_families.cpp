#include "widgets/board/board_font_families.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {
// The names each choice goes by: the key itself, then the families that fonts of that design
// install on Windows and Linux.
const QHash<QString, QStringList> &namesByKey() {
    static const QHash<QString, QStringList> names{
        {QStringLiteral("wenkai"),
         {QStringLiteral("wenkai"), QStringLiteral("LXGW WenKai"), QStringLiteral("霞鹜文楷")}},
        {QStringLiteral("yuanti"),
         {QStringLiteral("yuanti"), QStringLiteral("Yuanti SC"), QStringLiteral("圆体-简"),
          QStringLiteral("YouYuan"), QStringLiteral("幼圆")}},
        {QStringLiteral("AlibabaSans"),
         {QStringLiteral("AlibabaSans"), QStringLiteral("Alibaba Sans"),
          QStringLiteral("Alibaba PuHuiTi"), QStringLiteral("阿里巴巴普惠体")}},
    };
    return names;
}
} // namespace

QString BoardFontFamilies::familyFor(const QString &key) {
    if (key.isEmpty())
        return {};
    const QStringList installed = QFontDatabase::families();
    const QStringList candidates = namesByKey().value(key, QStringList{key});
    for (const QString &name : candidates)
        if (installed.contains(name, Qt::CaseInsensitive))
            return name;
    return {};
}
