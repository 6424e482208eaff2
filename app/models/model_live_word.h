/*
 * Adds only a typed entry point and a record name to PagedRecords, which does the reading and
 * writing.
 */
#pragma once

#include "models/live_word_item.h"
#include "models/paged_records.h"

// A page of official speeches.
struct ModelLiveWord : PagedRecords<LiveWordItem> {
    static Result<ModelLiveWord> fromJson(const QJsonObject &json) {
        return readPage<ModelLiveWord>(json, QStringLiteral("ModelLiveWord"));
    }
};
