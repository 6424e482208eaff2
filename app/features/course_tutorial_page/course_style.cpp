/*
 * Gives labels and cards a common look, with label sizes passed through px so that they follow the
 * program's text scale.
 */
#include "features/course_tutorial_page/course_style.h"

#include "main/app_theme.h"

#include <QLabel>

int CourseStyle::px(int size) {
    // At a scale of 1.25, size 14 becomes 17.5 and rounds to 18.
    return qRound(size * AppTheme::textScale());
}

QLabel *CourseStyle::label(const QString &text, int pixelSize, const QColor &color, QWidget *parent,
                           bool bold) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(px(pixelSize));
    font.setBold(bold);
    label->setFont(font);
    // The colour is set in the palette, so the label needs no style sheet of its own.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QString CourseStyle::cardStyle(const QString &objectName) {
    // The "#name" selector limits the border and background to the card itself; its child widgets
    // do not inherit them.
    return QStringLiteral(
               "#%1 { background: white; border: 1px solid #E8EDF4; border-radius: 16px; }")
        .arg(objectName);
}
