#pragma once

#include "models/model_live_config.h"
#include "widgets/board/board_text_view_model.h"

#include <QColor>

// The prompter settings record as the board's renderers take it: palette choices resolved to
// colours, the font key to an installed family.
class BoardLooks {
public:
    static BoardTextLook textLook(const ModelLiveConfig &config);
    static BoardGuideLineLook guideLineLook(const ModelLiveConfig &config);
    // The board's background colour at the given opacity (0 .. 1).
    static QColor background(const ModelLiveConfig &config, qreal opacity);
    // The palette's black or white, whichever reads better on the colour: the text of a
    // highlighted run that has no colour of its own.
    static QColor readableOn(const QColor &background);
    // WCAG contrast ratio of two opaque colours, from 1 (none) to 21 (black on white).
    static qreal contrast(const QColor &a, const QColor &b);
};
