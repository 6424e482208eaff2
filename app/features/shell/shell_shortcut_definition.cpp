/*
 * Supplies the fixed list of shortcuts and turns key codes into the captions shown for them. The
 * list is built on the first call of all() and then shared by reference, with its order serving as
 * the display order. It holds Qt key codes only; toLabel() makes the text when a row is drawn up.
 */
#include "features/shell/shell_shortcut_definition.h"

#include "core/utils/shell_shortcut_prefs.h"

#include <QKeySequence>

const QList<ShellShortcutDefinition> &ShellShortcutDefinition::all() {
    static const QList<ShellShortcutDefinition> table = [] {
        QList<ShellShortcutDefinition> rows = {
            {QStringLiteral("edit_paste"),
             QStringLiteral("编辑页粘贴"),
             {Qt::Key_Control, Qt::Key_V}},
            {QStringLiteral("edit_copy"),
             QStringLiteral("编辑页复制"),
             {Qt::Key_Control, Qt::Key_C}},
            {QStringLiteral("edit_undo"),
             QStringLiteral("编辑页撤回"),
             {Qt::Key_Control, Qt::Key_Z}},
            {QStringLiteral("edit_save"),
             QStringLiteral("编辑页保存"),
             {Qt::Key_Control, Qt::Key_S}},
            {QStringLiteral("board_play_pause"), QStringLiteral("提词暂停/播放"), {Qt::Key_Space}},
            {QStringLiteral("board_next"), QStringLiteral("提词下一个"), {Qt::Key_Right}},
            {QStringLiteral("board_prev"), QStringLiteral("提词上一个"), {Qt::Key_Left}},
            {QStringLiteral("board_forward"), QStringLiteral("提词快进"), {Qt::Key_Down}},
            {QStringLiteral("board_back"), QStringLiteral("提词回退"), {Qt::Key_Up}},
        };
        // Adds twelve rows to the nine above. Qt numbers the function keys consecutively, so n = 1
        // gives Key_F1 and n = 12 gives Key_F1 + 11, which is Key_F12.
        for (int n = 1; n <= 12; ++n)
            rows.append({ShellShortcutId::lineFn(n),
                         QStringLiteral("台词序号") + QString::number(n),
                         {Qt::Key_F1 + n - 1}});
        return rows;
    }();
    return table;
}

QString ShellShortcutDefinition::toLabel(int key) {
    switch (key) {
    case Qt::Key_Control:
        return QStringLiteral("Ctrl");
    case Qt::Key_Shift:
        return QStringLiteral("Shift");
    case Qt::Key_Alt:
        return QStringLiteral("Alt");
    case Qt::Key_Meta:
        return QStringLiteral("Cmd");
    case Qt::Key_Space:
        return QStringLiteral("Space");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    default:
        // Letters and function keys need no case of their own: Key_V gives "V" and Key_F1 gives
        // "F1". PortableText keeps the names the same in each interface language.
        return QKeySequence(key).toString(QKeySequence::PortableText).toUpper();
    }
}
