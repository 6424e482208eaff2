#pragma once

#include <QString>

// The script the board benchmarks scroll: Chinese and Latin lines, a paragraph every five,
// `units` UTF-16 units long.
inline QString boardBenchScript(int units) {
    const QString lines[] = {
        QStringLiteral("各位朋友大家好，欢迎来到直播间。"),
        QStringLiteral("今天给大家带来的新品，限时优惠，数量有限！"),
        QStringLiteral("Today we read the whole script at a steady pace, "),
        QStringLiteral("这款产品轻巧又耐用，适合每天使用，下单链接在左下角。")};
    QString text;
    for (int i = 0; text.size() < units; ++i) {
        text += lines[i % 4];
        if (i % 5 == 4)
            text += u'\n';
    }
    return text.left(units);
}
