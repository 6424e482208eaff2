#pragma once

#include <QColor>
#include <QList>

// The two palettes of the prompter: the settings' colour choices are indexes into them (text and
// guide line into colorsFont, the board's background into colorsBackground). They differ only in
// entries 1 to 3, which are dark greys among the backgrounds.
class AppColors {
public:
    static const QList<QColor> &colorsFont();
    static const QList<QColor> &colorsBackground();
};
