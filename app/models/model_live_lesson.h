#pragma once

#include "models/live_lesson_item.h"
#include "models/paged_records.h"

// The course list: one page of lessons.
struct ModelLiveLesson : PagedRecords<LiveLessonItem> {
    static Result<ModelLiveLesson> fromJson(const QJsonObject &json) {
        return readPage<ModelLiveLesson>(json, QStringLiteral("ModelLiveLesson"));
    }
};
