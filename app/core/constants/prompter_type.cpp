/*
 * Converts prompter types to their names and back through one shared table, so both directions
 * agree.
 */
#include "core/constants/prompter_type.h"

#include <array>

namespace {
struct Named {
    PrompterType type;
    const char *name;
};
// A new enumerator needs a row here and a larger array size; without a row prompterTypeName()
// gives an empty string for it.
constexpr std::array<Named, 7> kNames{{{PrompterType::overlay, "overlay"},
                                       {PrompterType::board, "board"},
                                       {PrompterType::ai, "ai"},
                                       {PrompterType::ai_remote, "ai_remote"},
                                       {PrompterType::video, "video"},
                                       {PrompterType::yuleBoard, "yuleBoard"},
                                       {PrompterType::yueleRemote, "yueleRemote"}}};
} // namespace

QString prompterTypeName(PrompterType type) {
    for (const Named &named : kNames)
        if (named.type == type)
            return QString::fromLatin1(named.name);
    return {};
}

// The comparison is case-sensitive: "board" gives PrompterType::board, "Board" gives none.
std::optional<PrompterType> prompterTypeFromName(const QString &name) {
    for (const Named &named : kNames)
        if (name == QLatin1String(named.name))
            return named.type;
    return std::nullopt;
}
