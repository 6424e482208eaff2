#pragma once

#include <QList>
#include <QRgb>

// The colours of the editor's two colour menus, and the colours last picked from them in this
// run, which every new editor starts with.
class EditorPalette {
public:
    // The 28 colours of the background menu, in menu order.
    static const QList<QRgb> &colors();
    // The text-colour menu: the same list without white.
    static QList<QRgb> textColors();

    // What the "默认" item stands for inside a menu: no palette entry has it.
    static constexpr QRgb defaultMarker = 0x00FFFFFE;

    static QRgb sessionLastTextColor();
    static QRgb sessionLastBgColor();
    static void setSessionLastTextColor(QRgb color);
    static void setSessionLastBgColor(QRgb color);
};
