/*
 * Reads the user's microphone consent on Windows and grants it elsewhere.
 */
#include "services/microphone_permission.h"

#ifdef Q_OS_WIN
#include <QSettings>
#endif

bool MicrophonePermission::granted() {
#ifdef Q_OS_WIN
    const QSettings consent(QStringLiteral("HKEY_CURRENT_"
                                           "USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Cap"
                                           "abilityAccessManager\\ConsentStore\\microphone"),
                            QSettings::NativeFormat);
    // Only an explicit Deny refuses; a missing entry reads as an empty string and counts as
    // granted.
    return consent.value(QStringLiteral("Value")).toString() != QLatin1String("Deny");
#else
    return true;
#endif
}
