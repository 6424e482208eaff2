/*
 * Translates the stored prompter settings into what the board's renderers draw with. Palette
 * indices become colours through one lookup that falls back to a default-constructed settings
 * record, and the font key becomes a list of families. The contrast functions are independent of
 * the settings and compare colours by their luminance.
 */
#include "widgets/board/board_looks.h"

#include "core/constants/app_colors.h"
#include "core/constants/prompter_fonts.h"

#include <algorithm>
#include <cmath>

namespace {
// A choice outside the palette (a phone's setting) takes the fresh installation's choice.
QColor paletteColor(const QList<QColor> &palette, qint64 index, qint64 fallback) {
    // With five colours, index 7 or -1 takes the fallback; should that lie outside too, the result
    // is white.
    if (index >= 0 && index < palette.size())
        return palette[index];
    return palette.value(int(fallback), Qt::white);
}
qreal relativeLuminance(const QColor &color) {
    const auto linear = [](qreal channel) {
        // Undoes the sRGB curve, since luminance adds up only in linear light: a channel of 0.5
        // becomes about 0.21.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}
} // namespace

qreal BoardLooks::contrast(const QColor &a, const QColor &b) {
    const qreal lighter = std::max(relativeLuminance(a), relativeLuminance(b));
    const qreal darker = std::min(relativeLuminance(a), relativeLuminance(b));
    // The 0.05 keeps the division defined for pure black: white on black gives 1.05 / 0.05 = 21.
    return (lighter + 0.05) / (darker + 0.05);
}

QColor BoardLooks::readableOn(const QColor &background) {
    // Relies on the font palette's order, black at 4 and white at 0; reordering it changes this
    // choice. A tie goes to black.
    const QColor black = AppColors::colorsFont().value(4, Qt::black);
    const QColor white = AppColors::colorsFont().value(0, Qt::white);
    return contrast(black, background) >= contrast(white, background) ? black : white;
}

BoardTextLook BoardLooks::textLook(const ModelLiveConfig &config) {
    const ModelLiveConfig defaults;
    BoardTextLook look;
    look.fontColor = paletteColor(AppColors::colorsFont(), config.fontColorValueChoice,
                                  defaults.fontColorValueChoice);
    look.fontSize = config.fontSizeValue;
    look.lineHeight = config.lineHeightValue;
    // The key stays in the settings even where its font is missing; the board then uses the
    // theme's CJK font.
    if (!config.fontFamilyValueChoice.isEmpty())
        look.fontFamilies = PrompterFonts::families(config.fontFamilyValueChoice);
    look.alignType = config.alignType;
    look.isMirror = config.isMirror;
    look.boardScreenDirection = config.boardScreenDirection;
    return look;
}

BoardGuideLineLook BoardLooks::guideLineLook(const ModelLiveConfig &config) {
    const ModelLiveConfig defaults;
    BoardGuideLineLook look;
    look.color = paletteColor(AppColors::colorsFont(), config.sublineColorValueChoice,
                              defaults.sublineColorValueChoice);
    look.opacityPercent = std::clamp<qreal>(qreal(config.sublineOpacityValue), 0, 100);
    return look;
}

QColor BoardLooks::background(const ModelLiveConfig &config, qreal opacity) {
    const ModelLiveConfig defaults;
    QColor color = paletteColor(AppColors::colorsBackground(), config.backgroundColorValueChoice,
                                defaults.backgroundColorValueChoice);
    // Replaces the palette colour's own alpha; an opacity of 1.4 counts as 1.
    color.setAlphaF(float(std::clamp<qreal>(opacity, 0, 1)));
    return color;
}
