#pragma once

#include <QString>

#include <optional>

// The kinds of prompter a board can run; sent and compared by name.
enum class PrompterType { overlay, board, ai, ai_remote, video, yuleBoard, yueleRemote };

QString prompterTypeName(PrompterType type);
// The member whose name is exactly `name`, if any.
std::optional<PrompterType> prompterTypeFromName(const QString &name);
