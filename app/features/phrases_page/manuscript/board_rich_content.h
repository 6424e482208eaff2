#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One styled run of a display chunk on the prompter board. Colours are always opaque.
struct BoardStyleRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<QColor> color;
    std::optional<QColor> background;

    bool operator==(const BoardStyleRun &other) const = default;
};

// A script prepared for the board: its plain text (lines joined by "\n"), the display chunks
// and, at the same index as each chunk, the runs that draw it. The runs of a chunk joined give
// exactly the chunk's text.
struct BoardRichContent {
    QString text;
    QStringList chunks;
    QList<QList<BoardStyleRun>> runs;
};
