/*
 * Shows text wrapped to a fixed number of lines, with the last one elided. layoutLines() does the
 * wrapping for both paintEvent() and shownText(), so the reported text matches the painted lines.
 * Nothing is cached, and each call lays the text out again at the given width.
 */
#include "widgets/elided_text_label.h"

#include <QPainter>
#include <QTextLayout>

namespace {
// More than any window can show on a few lines.
constexpr qsizetype kLaidOutUnits = 4000;
} // namespace

ElidedTextLabel::ElidedTextLabel(int maxLines, QWidget *parent)
    : QWidget(parent)
    , maxLines_(qMax(1, maxLines))
    , color_(palette().color(QPalette::WindowText)) {
    // The width comes from the layout alone; the height is reserved for all the lines, even when
    // the text is shorter.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedTextLabel::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void ElidedTextLabel::setColor(const QColor &color) {
    color_ = color;
    update();
}

QSize ElidedTextLabel::sizeHint() const {
    return QSize(200, fontMetrics().lineSpacing() * maxLines_);
}

QSize ElidedTextLabel::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

QStringList ElidedTextLabel::layoutLines(int width) const {
    QString text = text_.left(kLaidOutUnits);
    // Both characters would force a line break in QTextLayout; as spaces they leave the breaks to
    // the width.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar(0x2028), QLatin1Char(' '));
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text, font());
    layout.beginLayout();
    qsizetype consumed = 0;
    // Lays out all lines but the last. With three lines, two are wrapped here and the remaining
    // text goes elided into the third; with one line the loop is skipped.
    while (lines.size() < maxLines_ - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()));
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Text that ended earlier adds no further line.
    if (consumed < text.size())
        lines.append(fontMetrics().elidedText(text.mid(consumed), Qt::ElideRight, width));
    return lines;
}

QString ElidedTextLabel::shownText() const {
    return layoutLines(width()).join(QLatin1Char('\n'));
}

void ElidedTextLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(color_);
    const int spacing = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString &line : layoutLines(width())) {
        painter.drawText(QRect(0, y, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += spacing;
    }
}
