#pragma once

#include "core/async/future.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

// A value for the key-value store. std::monostate stands for "null": saving it changes nothing.
using PreferenceValue = std::variant<std::monostate, bool, qint64, double, QString, QStringList>;

struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;     // "6.8.1" of "6.8.1+681"
    QString buildNumber; // "681" of "6.8.1+681"
};

struct PcDeviceIdentity {
    QString deviceId;
    QString deviceName;
};

// Typed access to the per-user preferences (one JSON file in the application-data folder,
// loaded once into memory, written atomically and readable by its owner only), plus a delay,
// the application's version and the computer's identity.
class SystemAbility {
public:
    // The stored value when present and of type T (bool, qint64, double, QString, QStringList);
    // an integer is also returned for double. A value of another type is logged and reads as none.
    template <typename T> static std::optional<T> getLocalStorage(const QString &key);

    // Completes when the file has been written; the in-memory copy changes at once.
    static Future<Unit> saveLocalStorage(const QString &key, const PreferenceValue &value);
    // Several values in one write of the file (each write rewrites all of it).
    static Future<Unit> saveLocalStorage(const QList<std::pair<QString, PreferenceValue>> &entries);
    static Future<Unit> removeLocalStorage(const QString &key);

    static Future<Unit> sleep(int milliseconds, QObject *context);
    static PackageInfo packageInfo();
    static PcDeviceIdentity getPcDeviceIdentity();

    // The store's file (tests, diagnostics).
    static QString storePath();
    // Forgets the in-memory copy so the next access loads the file again (tests).
    static void resetForTests();
};
