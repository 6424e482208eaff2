#pragma once

#include <QString>

#include <optional>

// "—" for a missing or blank duration; else the trimmed text, with "时长 " in front unless it
// already starts with "时长".
QString formatCourseLessonDuration(const std::optional<QString> &times);
// "—" for a missing or blank time; an ISO 8601 date-time (also with a blank for the "T") as
// "yyyy-MM-dd HH:mm"; any other text unchanged (trimmed).
QString formatCourseCreateTime(const std::optional<QString> &createTime);
