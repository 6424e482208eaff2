#pragma once

#include "core/constants/prompter_type.h"

#include <QString>

// Builds the one route path that carries parameters.
class RoutePaths {
public:
    // "/board/12?mode=ai&official=1"
    static QString boardWithIdAndMode(qint64 id, PrompterType mode, bool official = false);
};
