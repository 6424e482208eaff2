#pragma once

#include <QDateTime>
#include <QString>

// The phone number as the status bar shows it: trimmed, and never whole. Eleven or more
// characters keep their first 3 and last 4 around "****"; shorter numbers keep only their
// last 2 (none below 3 characters), so a short number is never readable in full either.
QString maskPhone(const QString &phone);
// The local time of a command as "HH:mm:ss".
QString fmtTime(const QDateTime &at);
