#pragma once

#include "core/utils/tool.h"

#include <QString>

// The content of a script or an official speech as it arrives: characters outside the basic
// multilingual plane are dropped (the editor and the board cannot show them), and an absent
// content becomes the empty text, never null.
inline QString cleanScriptContent(const QString &content) {
    const QString cleaned = Tool::cleanString(content);
    return cleaned.isNull() ? QStringLiteral("") : cleaned;
}
