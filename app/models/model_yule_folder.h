#pragma once

#include "models/folder_item.h"

#include <QList>

#include <optional>

// The category lists of the interaction board. Each list exists only when the reply has it.
struct ModelYuleFolder {
    std::optional<QList<FolderItem>> showList;   // shown on the board, in display order
    std::optional<QList<FolderItem>> hiddenList; // hidden by the user

    static Result<ModelYuleFolder> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
