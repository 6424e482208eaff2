/*
 * Builds each palette once, on its first call, and returns a reference to that shared list. Since
 * colours are chosen by position, inserting or reordering entries changes what a stored index
 * shows; both lists hold 14 entries, indexes 0 to 13.
 */
#include "core/constants/app_colors.h"

namespace {
QList<QColor> fromArgb(std::initializer_list<QRgb> values) {
    QList<QColor> colors;
    // fromRgba() keeps the alpha byte, which the QColor(QRgb) constructor ignores: 0xFF7CB9F8 is
    // alpha FF, red 7C, green B9, blue F8.
    for (const QRgb value : values)
        colors.append(QColor::fromRgba(value));
    return colors;
}
} // namespace

const QList<QColor> &AppColors::colorsFont() {
    static const QList<QColor> colors = fromArgb({
        0xFFFFFFFF,
        0xFF7CB9F8,
        0xFFE9A55E,
        0xFFE7352B,
        0xFF000000,
        0xFFEBB383,
        0xFFFBFC7F,
        0xFF58FF58,
        0xFFBCFF92,
        0xFFAAFEC5,
        0xFFA7F8FD,
        0xFF899EF6,
        0xFFEC8CEB,
        0xFFE57C86,
    });
    return colors;
}

const QList<QColor> &AppColors::colorsBackground() {
    static const QList<QColor> colors = fromArgb({
        0xFFFFFFFF,
        0xFF505050,
        0xFF2D2D2D,
        0xFF24262F,
        0xFF000000,
        0xFFEBB383,
        0xFFFBFC7F,
        0xFF58FF58,
        0xFFBCFF92,
        0xFFAAFEC5,
        0xFFA7F8FD,
        0xFF899EF6,
        0xFFEC8CEB,
        0xFFE57C86,
    });
    return colors;
}
