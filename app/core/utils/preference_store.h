#pragma once

#include "core/async/result.h"
#include "core/utils/system_ability.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// The per-user key-value store behind SystemAbility: one JSON file, loaded once into memory.
// Each value is stored with its type, so an integer and a double stay apart across a restart.
// Writes replace the file atomically and keep it readable by its owner only, since it holds the
// sign-in token and the user record.
class PreferenceStore {
public:
    explicit PreferenceStore(QString filePath);

    const PreferenceValue *find(const QString &key) const;
    // Updates the in-memory copy at once, then writes the whole file.
    Result<Unit> set(const QString &key, const PreferenceValue &value);
    // As set(), with one write of the file for all of them.
    Result<Unit> set(const QList<std::pair<QString, PreferenceValue>> &entries);
    Result<Unit> remove(const QString &key);
    const QString &filePath() const { return filePath_; }

private:
    void load();
    Result<Unit> write() const;
    void setAsideCorrupt(const QString &why);

    QString filePath_;
    QHash<QString, PreferenceValue> values_;
};
