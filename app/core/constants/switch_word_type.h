#pragma once

#include <QString>

// The direction of a switch to the neighbouring script; sent by name.
enum class SwitchWordType { pre, next };

inline QString switchWordTypeName(SwitchWordType type) {
    return type == SwitchWordType::pre ? QStringLiteral("pre") : QStringLiteral("next");
}
