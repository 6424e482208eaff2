#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The look shared by every screen: the accent colour, the font family, the style of buttons,
// dialogs and menus, and the text scale taken from the system within [1.0, 1.15].
class AppTheme {
public:
    static constexpr unsigned seedColor = 0xFF249393;
    static constexpr double minTextScale = 1.0;
    static constexpr double maxTextScale = 1.15;
    static constexpr int animationMs = 200;

    static double clampTextScale(double systemFactor);
    // The clamped scale of the system's text size, which every screen applies to its fonts.
    static double textScale();
    // Sets the system factor (start-up reads it from the screen; tests set it).
    static void setSystemTextScale(double factor);
    static double systemTextScaleFromScreen();

    // The theme's font families, best first: its own, then the system's CJK families.
    static QStringList fontFamilies();

    // Fonts, palette and the style sheet of the root widget.
    static void apply(QWidget *root);
    // Applies the theme again after a change (the system's text size), fading from the old
    // look to the new one over 200 ms.
    static void applyAnimated(QWidget *root);
    static QString styleSheet();
    // Thin scroll bars without arrow buttons, and accent sliders, for every screen.
    static QString scrollBarStyle();
    static QString sliderStyle();
    // One focus look: accent borders on fields, no square focus frame on buttons and rows.
    static QString focusStyle();
};
