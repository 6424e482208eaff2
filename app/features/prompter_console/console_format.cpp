/*
 * Formats phone numbers and command times as display text for the console.
 */
#include "features/prompter_console/console_format.h"

namespace {
constexpr int kFullLength = 11;
constexpr int kShortKept = 2;
const QString kMask = QStringLiteral("****");
} // namespace

QString maskPhone(const QString &phone) {
    const QString trimmed = phone.trimmed();
    // The length counts after trimming: "12345678901" gives "123****8901", "12345" gives "****45"
    // and "12" gives only "****".
    if (trimmed.size() >= kFullLength)
        return trimmed.left(3) + kMask + trimmed.right(4);
    if (trimmed.size() <= kShortKept)
        return kMask;
    return kMask + trimmed.right(kShortKept);
}

QString fmtTime(const QDateTime &at) {
    return at.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}
