#pragma once

#include <QString>

// The font choices of the prompter settings are family keys ("", "wenkai", "yuanti",
// "AlibabaSans"); this maps a key to the font family installed under some name for it. A key
// whose font is not installed gives the empty name: the board then draws in the theme's font,
// which is the system's CJK font. The settings keep the key either way.
class BoardFontFamilies {
public:
    static QString familyFor(const QString &key);
};
