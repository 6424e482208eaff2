/*
 * Provides the shared colours, text scaling and image loading of the shell's widgets, and an
 * underlined link button built on them.
 */
#include "features/shell/shell_style.h"

#include "main/app_theme.h"

#include <QPainter>

QColor ShellStyle::accent() {
    return QColor::fromRgba(AppTheme::seedColor);
}

QColor ShellStyle::nearBlack() {
    return QColor(0x1D, 0x1B, 0x20);
}

QColor ShellStyle::darkGrey() {
    return QColor(0x44, 0x47, 0x4E);
}

QColor ShellStyle::grey() {
    return QColor(0x8A, 0x8F, 0x98);
}

int ShellStyle::px(int size) {
    // Rounds to whole pixels: at a scale of 1.25, 14 gives 17.5 and so 18. Widgets that call this
    // in their constructor keep that size if the scale changes later.
    return qRound(size * AppTheme::textScale());
}

QPixmap ShellStyle::picture(const QString &assetPath) {
    // The path is looked up in the Qt resources; an unknown one yields a null pixmap, not an
    // error.
    return QPixmap(QStringLiteral(":/") + assetPath);
}

ShellLinkButton::ShellLinkButton(const QString &text, int pixelSize, QWidget *parent)
    : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QFont label = font();
    label.setPixelSize(ShellStyle::px(pixelSize));
    label.setWeight(QFont::DemiBold);
    setFont(label);
}

QSize ShellLinkButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // Must leave room for what paintEvent() draws. With a text height of 16 the button is 22 high,
    // the text ends at 17 and the underline lies at 18.5.
    return QSize(metrics.horizontalAdvance(text()) + 4, metrics.height() + 6);
}

void ShellLinkButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const QRectF textBox(2, 1, textWidth, metrics.height());
    painter.setPen(ShellStyle::accent());
    painter.setFont(font());
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, text());
    painter.setPen(QPen(ShellStyle::accent(), 1.2));
    const qreal underline = textBox.bottom() + 1.5;
    painter.drawLine(QPointF(textBox.left(), underline), QPointF(textBox.right(), underline));
}
