#pragma once

#include "models/paged_records.h"
#include "models/word_item.h"

// A page of the user's scripts (also the recycle bin's pages).
struct ModelWordList : PagedRecords<WordItem> {
    static Result<ModelWordList> fromJson(const QJsonObject &json) {
        return readPage<ModelWordList>(json, QStringLiteral("ModelWordList"));
    }
};
