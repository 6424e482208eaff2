/*
 * Static access to one PreferenceStore that is created on first use. Reads pass through typed(),
 * which checks the type the entry really holds. Saves and removals do their file work before they
 * return, and finished() logs a failure and wraps the result in a future that is already complete.
 */
#include "core/utils/system_ability.h"

#include "core/config/build_settings.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/preference_store.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#include <memory>

namespace {
// Hands out the slot itself, so that store() can fill it and resetForTests() can empty it.
std::unique_ptr<PreferenceStore> &storeSlot() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

PreferenceStore &store() {
    auto &slot = storeSlot();
    if (!slot) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        slot = std::make_unique<PreferenceStore>(QDir(folder).filePath(QStringLiteral("preferences.json")));
    }
    return *slot;
}

Future<Unit> finished(const QString &key, Result<Unit> result) {
    if (!result.ok())
        LogUtils::e(QStringLiteral("preference \"%1\" not saved: %2").arg(key, result.error()));
    return Future<Unit>::ready(std::move(result));
}

// Only integers widen: a stored integer 3 read as double gives 3.0, but a stored double 3.0 read
// as qint64 is logged and gives none.
template <typename T> std::optional<T> typed(const QString &key, const PreferenceValue *value) {
    if (!value)
        return std::nullopt;
    if (const T *exact = std::get_if<T>(value))
        return *exact;
    if constexpr (std::is_same_v<T, double>) {
        if (const qint64 *integer = std::get_if<qint64>(value))
            return double(*integer);
    }
    LogUtils::w(QStringLiteral("preference \"%1\" holds a value of another type").arg(key));
    return std::nullopt;
}
} // namespace

template <typename T> std::optional<T> SystemAbility::getLocalStorage(const QString &key) {
    return typed<T>(key, store().find(key));
}

// The template's body is in this file, so other files can link only against the types instantiated
// here.
template std::optional<bool> SystemAbility::getLocalStorage<bool>(const QString &);
template std::optional<qint64> SystemAbility::getLocalStorage<qint64>(const QString &);
template std::optional<double> SystemAbility::getLocalStorage<double>(const QString &);
template std::optional<QString> SystemAbility::getLocalStorage<QString>(const QString &);
template std::optional<QStringList> SystemAbility::getLocalStorage<QStringList>(const QString &);

Future<Unit> SystemAbility::saveLocalStorage(const QString &key, const PreferenceValue &value) {
    if (std::holds_alternative<std::monostate>(value))
        return Future<Unit>::ready(Unit{});
    return finished(key, store().set(key, value));
}

// Null values are dropped before the store sees them, and a list with nothing else completes
// without a write.
Future<Unit>
SystemAbility::saveLocalStorage(const QList<std::pair<QString, PreferenceValue>> &entries) {
    QList<std::pair<QString, PreferenceValue>> kept;
    QStringList keys;
    for (const auto &entry : entries)
        if (!std::holds_alternative<std::monostate>(entry.second)) {
            kept.append(entry);
            keys.append(entry.first);
        }
    if (kept.isEmpty())
        return Future<Unit>::ready(Unit{});
    // finished() adds the outer quotes, so keys a and b are logged as "a", "b".
    return finished(keys.join(QStringLiteral("\", \"")), store().set(kept));
}

Future<Unit> SystemAbility::removeLocalStorage(const QString &key) {
    return finished(key, store().remove(key));
}

Future<Unit> SystemAbility::sleep(int milliseconds, QObject *context) {
    return Clock::delay(milliseconds, context);
}

// Splits at "+": "6.8.1+681" gives "6.8.1" and "681". Without a "+", value(1) is out of range and
// the build number is empty.
PackageInfo SystemAbility::packageInfo() {
    const QStringList pieces = BuildSettings::instance().versionText.split(QLatin1Char('+'));
    PackageInfo info;
    info.appName = QStringLiteral("norva_desk");
    info.packageName = QStringLiteral("norva_desk");
    info.version = pieces.value(0);
    info.buildNumber = pieces.value(1);
    return info;
}

PcDeviceIdentity SystemAbility::getPcDeviceIdentity() {
    // The id is empty when Qt cannot determine one for the machine.
    return {QString::fromUtf8(QSysInfo::machineUniqueId()), QSysInfo::machineHostName()};
}

QString SystemAbility::storePath() { return store().filePath(); }

void SystemAbility::resetForTests() { storeSlot().reset(); }
