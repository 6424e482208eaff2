/*
 * Holds one process-wide map from shortcut id to on or off, backed by a single preference whose
 * text is a JSON object. reload() rebuilds the map from that text, and setEnabled() changes one id
 * and saves the whole map again.
 */
#include "core/utils/shell_shortcut_prefs.h"

#include "core/utils/system_ability.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kKey = QStringLiteral("shell_shortcut_enabled");

struct State {
    QHash<QString, bool> enabled;
    bool loaded = false;
};

State &state() {
    static State s;
    return s;
}
} // namespace

void ShellShortcutPrefs::ensureLoaded() {
    if (!state().loaded)
        reload();
}

void ShellShortcutPrefs::reload() {
    State &s = state();
    s.enabled.clear();
    const QString stored = SystemAbility::getLocalStorage<QString>(kKey).value_or(QString());
    if (!stored.isEmpty()) {
        // A damaged text leaves the map empty: every shortcut reads as enabled.
        const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
        if (document.isObject()) {
            const QJsonObject object = document.object();
            // A value that is not a boolean reads as off: {"a":1} switches "a" off, while an id
            // missing from the object stays on.
            for (auto it = object.begin(); it != object.end(); ++it)
                s.enabled.insert(it.key(), it.value().isBool() && it.value().toBool());
        }
    }
    s.loaded = true;
}

bool ShellShortcutPrefs::isEnabled(const QString &id) { return state().enabled.value(id, true); }

// Run ensureLoaded() first: the text saved here replaces the stored one in full.
Future<Unit> ShellShortcutPrefs::setEnabled(const QString &id, bool enabled) {
    State &s = state();
    s.enabled.insert(id, enabled);
    s.loaded = true;
    QJsonObject object;
    for (auto it = s.enabled.begin(); it != s.enabled.end(); ++it)
        object.insert(it.key(), it.value());
    return SystemAbility::saveLocalStorage(
        kKey, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}
