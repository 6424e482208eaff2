/*
 * Turns a stored font key into the list of families used to draw the text. The first installed
 * name for the key leads the list and the theme's families follow, so an unmatched key still
 * yields whatever the theme offers.
 */
#include "core/constants/prompter_fonts.h"

#include "main/app_theme.h"

#include <QFontDatabase>

namespace {
// The installed family that stands for each key, by the names the font packages register.
struct KeyFamilies {
    const char *key;
    QStringList families;
};

const QList<KeyFamilies> &keyFamilies() {
    static const QList<KeyFamilies> list{
        {"wenkai", {QStringLiteral("LXGW WenKai"), QStringLiteral("霞鹜文楷")}},
        {"yuanti",
         {QStringLiteral("YouYuan"), QStringLiteral("幼圆"), QStringLiteral("Yuanti SC")}},
        {"AlibabaSans",
         {QStringLiteral("Alibaba PuHuiTi"), QStringLiteral("AlibabaSans"),
          QStringLiteral("阿里巴巴普惠体")}},
    };
    return list;
}
} // namespace

const QList<PrompterFontChoice> &PrompterFonts::choices() {
    // Each non-empty key needs the same spelling in keyFamilies(), because families() compares
    // keys case-sensitively.
    static const QList<PrompterFontChoice> list{
        {QStringLiteral("默认"), QString()},
        {QStringLiteral("霞鹜文楷"), QStringLiteral("wenkai")},
        {QStringLiteral("圆体"), QStringLiteral("yuanti")},
        {QStringLiteral("数黑体"), QStringLiteral("AlibabaSans")},
    };
    return list;
}

QStringList PrompterFonts::families(const QString &key) {
    QStringList result;
    const QStringList installed = QFontDatabase::families();
    for (const KeyFamilies &entry : keyFamilies()) {
        if (key != QLatin1String(entry.key))
            continue;
        // The order of names is the preference: with both "幼圆" and "Yuanti SC" installed, "yuanti"
        // gives "幼圆" and the search stops there.
        for (const QString &family : entry.families)
            if (installed.contains(family, Qt::CaseInsensitive)) {
                result << family;
                break;
            }
    }
    return result + AppTheme::fontFamilies();
}
