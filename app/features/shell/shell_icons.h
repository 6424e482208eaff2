#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The frame's small line icons, drawn in place in the colour of their text.
enum class ShellIcon {
    dash,
    square,
    cross,
    person,
    settings,
    brokenLink,
    signOut,
    qrCode,
    microphone,
    chevronDown,
    help,
    woman,
    man,
};

void paintShellIcon(QPainter &painter, ShellIcon icon, const QRectF &box, const QColor &color);
