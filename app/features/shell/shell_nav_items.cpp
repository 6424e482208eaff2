/*
 * Supplies the sidebar's rows, the test for which of them is current, and the version line. The
 * constant row table is the only state; the other results depend on the arguments alone.
 */
#include "features/shell/shell_nav_items.h"

#include "core/utils/system_ability.h"

#include <QUrl>

const QList<ShellNavItem> &ShellNav::items() {
    // Built on the first call and shared by later ones, so callers can keep the returned
    // reference.
    static const QList<ShellNavItem> table = {
        {QStringLiteral("首页"), QStringLiteral("/home"),
         QStringLiteral("assets/images/home/menu_pc.png")},
        {QStringLiteral("我的台词（整场）"), QStringLiteral("/phrases"),
         QStringLiteral("assets/images/home/menu_share.png")},
        {QStringLiteral("AI娱乐互动台词"), QStringLiteral("/entertainment-folder"),
         QStringLiteral("assets/images/home/menu_hd.png")},
        {QStringLiteral("AI音视频提台词"), QStringLiteral("/video-script"),
         QStringLiteral("assets/images/home/menu_audio.png")},
        {QStringLiteral("AI文档提台词"), QStringLiteral("/doc-script"),
         QStringLiteral("assets/images/home/menu_link.png")},
        {QStringLiteral("AI图片提取台词"), QStringLiteral("/image-ocr"),
         QStringLiteral("assets/images/home/menu_audio.png")},
        {QStringLiteral("AI违禁词检测"), QStringLiteral("/sensitive"),
         QStringLiteral("assets/images/home/menu_check.png")},
        {QStringLiteral("台词恢复"), QStringLiteral("/recover"),
         QStringLiteral("assets/images/home/menu_recover.png")},
        {QStringLiteral("提词中控台"), QStringLiteral("/prompter-console"),
         QStringLiteral("assets/images/home/icon_remote.png")},
    };
    return table;
}

bool ShellNav::isSelected(const QString &locationPath, const QString &route) {
    // Parsing as a URL drops the query: "/phrases?id=3" selects "/phrases", but "/phrases/3"
    // selects no row, since prefixes do not count. An empty location matches no row either.
    return QUrl(locationPath).path() == route;
}

QString ShellNav::versionText(const PackageInfo &info) {
    QString text =
        QStringLiteral("版本 v") + (info.version.isEmpty() ? QStringLiteral("--") : info.version);
    // The two fallbacks are independent: build 45 without a version gives "版本 v-- (45)".
    if (!info.buildNumber.isEmpty())
        text += QStringLiteral(" (") + info.buildNumber + QStringLiteral(")");
    return text;
}
