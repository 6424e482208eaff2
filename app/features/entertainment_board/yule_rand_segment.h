#pragma once

#include <QString>

#include <functional>
#include <optional>

// One segment of the pop group under the interaction text: "弹系统" or "弹我的", how many lines
// it still has, and what its badge and tooltip say about that.
struct YuleRandSegment {
    enum class Kind { system, user };

    Kind kind = Kind::user;
    QString label;
    int count = 0;
    bool alwaysNinePlus = false; // the service generates another line at every press
    std::function<void()> action;

    bool enabled() const { return alwaysNinePlus || count > 0; }
    // "9+", the count, "99+", or none for an empty segment.
    std::optional<QString> badge() const;
    QString toolTip() const;
};
