/*
 * Turns a segment's remaining count into badge and tooltip texts.
 */
#include "features/entertainment_board/yule_rand_segment.h"

std::optional<QString> YuleRandSegment::badge() const {
    // Tested before the count, which may be 0 here.
    if (alwaysNinePlus)
        return QStringLiteral("9+");
    if (count <= 0)
        return std::nullopt;
    // 99 still shows as a number; 100 becomes "99+".
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString YuleRandSegment::toolTip() const {
    if (alwaysNinePlus)
        return label + QStringLiteral("：再生成一条");
    if (count <= 0)
        return label + QStringLiteral("：暂无内容");
    return label + QStringLiteral("（剩余 ") + QString::number(count) + QStringLiteral(" 条）");
}
