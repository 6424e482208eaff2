/*
 * Supplies the fixed content of the home page's cards, colours, texts and target routes included,
 * as one shared table.
 */
#include "features/home_page/home_vm.h"

#include "main/app_theme.h"

const QList<HomeCard> &HomeVm::cards() {
    // Used just when the static table below is first built; later calls return that table
    // unchanged.
    const QColor accent = QColor::fromRgba(AppTheme::seedColor);
    // The order is the reading order: HomePage deals the entries out by rowSizes(), so moving an
    // entry moves its card, and adding one needs a matching change to the row sizes or it is not
    // shown. The last entry is 130 high instead of 200 and has a row to itself.
    static const QList<HomeCard> table = {
        {accent, accent, QStringLiteral("Hi~ 点击开始提词"),
         QStringLiteral("可透明显示于直播伴侣软件上方"), QStringLiteral("开始提词"),
         QStringLiteral("/phrases"), 200},
        {QColor(0xFF, 0x8A, 0x65), QColor(0xFF, 0x5E, 0x7E), QStringLiteral("娱乐互动台词"),
         QStringLiteral("娱乐聊天PK专属，可以悬浮透明"), QStringLiteral("开始提词"),
         QStringLiteral("/entertainment-folder"), 200},
        {QColor(0x8E, 0x7C, 0xF3), QColor(0x5B, 0x6B, 0xF0), QStringLiteral("娱乐分类管理"),
         QStringLiteral("自建可增删改；系统分类只读"), QStringLiteral("管理"),
         QStringLiteral("/entertainment-folder?manage=1"), 200},
        {QColor(0x3B, 0x9C, 0xF5), QColor(0x2B, 0x6C, 0xE8), QStringLiteral("直播拉流话术"),
         QStringLiteral("可透明显示于直播伴侣软件上方"), QStringLiteral("查看"),
         QStringLiteral("/official-speeches/live"), 200},
        {QColor(0x26, 0xC2, 0x8E), QColor(0x12, 0x9E, 0x8A), QStringLiteral("短视频口播话术"),
         QStringLiteral("官方收集，提供参考"), QStringLiteral("查看"),
         QStringLiteral("/official-speeches/video"), 200},
        {QColor(0xF5, 0xA6, 0x23), QColor(0xF5, 0xA6, 0x23), QStringLiteral("视频教程"),
         QStringLiteral("新手必看，快进了解不走弯路"), QStringLiteral("查看教程"),
         QStringLiteral("/course-tutorials"), 200},
        {QColor(0x34, 0x49, 0x6E), QColor(0x24, 0x93, 0x93), QStringLiteral("提词中控台【遥控端】"),
         QStringLiteral("用电脑去控制手机、平板、闺蜜机提词：播停、切稿、推送、调节各种参数"),
         QStringLiteral("进入中控"), QStringLiteral("/prompter-console"), 130},
    };
    return table;
}
