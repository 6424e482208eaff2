#pragma once

#include "core/async/future.h"
#include "models/model_folder.h"

#include <QList>

// For view models that offer a choice of the user's script folders (the script edit dialog,
// the script picker): the first page of folders, at most 100. Errors reach the caller.
class FolderMixin {
public:
    Future<QList<ModelFolder>> getFoldersMixin() const;
};
