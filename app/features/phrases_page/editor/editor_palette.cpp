/*
 * Holds the colour list behind the menus and two process-wide colours, so a value passed to a
 * setter is what its getter returns until the program ends. The setters store the colour as given,
 * without looking it up in the list.
 */
#include "features/phrases_page/editor/editor_palette.h"

namespace {

QRgb sessionText = 0xFFFF0000;
QRgb sessionBackground = 0xFFFBFC7F;

} // namespace

const QList<QRgb> &EditorPalette::colors() {
    static const QList<QRgb> palette = {
        0xFF7CB9F8, 0xFF0086FF, 0xFF5100FF, 0xFF3C61EC, 0xFFEBB383, 0xFFECDB3C, 0xFFFBFC7F,
        0xFFD3EC08, 0xFF58FF58, 0xFF7FEC08, 0xFF00FF87, 0xFF2DDB0D, 0xFFBCFF92, 0xFFAAFEC5,
        0xFFA7F8FD, 0xFF899EF6, 0xFFC73CEC, 0xFFEC8CEB, 0xFFE57C86, 0xFFFF00CA, 0xFFEC623C,
        0xFFE9A55E, 0xFFE7352B, 0xFFFF0000, 0xFFEC0808, 0xFFFFFFFF, 0xFF000000, 0xFF24262F,
    };
    return palette;
}

QList<QRgb> EditorPalette::textColors() {
    QList<QRgb> list = colors();
    // Only this copy loses white; the shared static list stays whole.
    list.removeAll(0xFFFFFFFF);
    return list;
}

QRgb EditorPalette::sessionLastTextColor() {
    return sessionText;
}
QRgb EditorPalette::sessionLastBgColor() {
    return sessionBackground;
}
void EditorPalette::setSessionLastTextColor(QRgb color) {
    sessionText = color;
}
void EditorPalette::setSessionLastBgColor(QRgb color) {
    sessionBackground = color;
}
