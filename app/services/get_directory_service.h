#pragma once

#include "core/async/future.h"

#include <QString>

// The user's standard folders.
class GetDirectoryService {
public:
    static Future<QString> getAppDocumentsDirectory();
};
