#pragma once

#include "core/async/future.h"
#include "models/folder_item.h"

#include <QList>

#include <optional>

class QWidget;

// The sheet in which the line edit dialog's category is chosen: every category, the service's
// marked "系统" and the user's "自建". Yields the tapped one, none when it was closed otherwise
// (or when there is nothing to choose from: then no sheet opens).
Future<std::optional<FolderItem>> pickEntertainmentCategory(QWidget *context,
                                                            const QList<FolderItem> &categories);
