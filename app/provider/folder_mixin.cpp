/*
 * Forwards the folder request to the API layer with a fixed page and page size, adding no handling
 * of its own.
 */
#include "provider/folder_mixin.h"

#include "core/api/api.h"

namespace {
constexpr int kFirstPage = 1;
constexpr int kMostFolders = 100;
} // namespace

Future<QList<ModelFolder>> FolderMixin::getFoldersMixin() const {
    return Api::apiFolderList(kFirstPage, kMostFolders);
}
