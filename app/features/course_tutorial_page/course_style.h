#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// Colours, font sizes and the label of the tutorials screen.
class CourseStyle {
public:
    static QColor accent() { return QColor(0x24, 0x93, 0x93); }
    static QColor nearBlack() { return QColor(0x1F, 0x23, 0x29); }
    static QColor grey() { return QColor(0x8F, 0x95, 0x9E); }
    static QColor darkGrey() { return QColor(0x64, 0x6A, 0x73); }
    static QColor border() { return QColor(0xE8, 0xED, 0xF4); }
    // A size in pixels with the program's text scale.
    static int px(int size);
    // A plain-text label (outside text is never markup).
    static QLabel *label(const QString &text, int pixelSize, const QColor &color, QWidget *parent,
                         bool bold = false);
    // The white rounded card the list and the player sit in.
    static QString cardStyle(const QString &objectName);
};
