/*
 * Turns the optional duration and creation time of a lesson into display text; missing or blank
 * input becomes a dash, and a time that cannot be parsed is passed through.
 */
#include "features/course_tutorial_page/course_tutorial_formatters.h"

#include <QDateTime>

namespace {
const QString kMissing = QStringLiteral("—");

QDateTime parseDateTime(const QString &text) {
    // Index 10 is the place just after a ten-character date; the size check comes first so that a
    // bare date is not read past its end.
    QString iso = text;
    // "2026-12-01 09:00:00" is read as "2026-12-01T09:00:00".
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(iso, Qt::ISODate);
    return parsed;
}
} // namespace

QString formatCourseLessonDuration(const std::optional<QString> &times) {
    const QString text = times.value_or(QString()).trimmed();
    if (text.isEmpty())
        return kMissing;
    if (text.startsWith(QStringLiteral("时长")))
        return text;
    // For example, " 12:30 " becomes "时长 12:30".
    return QStringLiteral("时长 ") + text;
}

QString formatCourseCreateTime(const std::optional<QString> &createTime) {
    const QString text = createTime.value_or(QString()).trimmed();
    if (text.isEmpty())
        return kMissing;
    const QDateTime parsed = parseDateTime(text);
    if (!parsed.isValid())
        return text;
    // Shown as the service wrote it: a time with an offset keeps its own clock time.
    return parsed.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
