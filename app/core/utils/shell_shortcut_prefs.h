#pragma once

#include "core/async/future.h"

#include <QHash>
#include <QString>

// Which keyboard shortcuts are switched on; an id never switched reads as on.
class ShellShortcutPrefs {
public:
    static void ensureLoaded();
    static void reload();
    // Does not load by itself: callers run ensureLoaded() first.
    static bool isEnabled(const QString &id);
    static Future<Unit> setEnabled(const QString &id, bool enabled);
};

class ShellShortcutId {
public:
    static QString lineFn(int n) { return QStringLiteral("line_f") + QString::number(n); }
};
