#pragma once

#include "core/async/future.h"
#include "core/constants/prompter_type.h"

#include <QWidget>

#include <optional>

// Asks how a board shall scroll before it opens: a small modal dialog over the calling screen
// with three mode cards. Yields the chosen mode, or none when the dialog was dismissed (a tap
// outside it, Escape); callers open their board only when a mode came back.
Future<std::optional<PrompterType>> pickPrompterMode(QWidget *context);

// The dialog's content: the heading "选择提词模式" above the row of three equally wide cards.
class PrompterModeSheet : public QWidget {
    Q_OBJECT
public:
    explicit PrompterModeSheet(QWidget *parent = nullptr);

    static constexpr int maxWidth = 620;
    static constexpr double maxHeightShare = 0.8;

Q_SIGNALS:
    void chosen(PrompterType type);
};
