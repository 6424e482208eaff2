#pragma once

#include <QList>
#include <QString>

// A row of the shortcut table: the shortcut's id (the key of its switch in the shortcut
// preferences and in the board's key handling), what it does and its keys.
struct ShellShortcutDefinition {
    QString id;
    QString label;
    QList<int> keys; // Qt::Key values, shown joined by "+"

    // The 21 shortcuts of the program, in table order.
    static const QList<ShellShortcutDefinition> &all();
    // The caption of one key: "Ctrl", "Space", "→", "F1" …
    static QString toLabel(int key);
};
