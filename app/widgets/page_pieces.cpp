#include "widgets/page_pieces.h"

#include <QLabel>
#include <QScrollArea>

namespace PagePieces {

QLabel *plainLabel(const QString &text, const QString &style) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

QWidget *whiteCard(const QString &name) {
    auto *card = new QWidget;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#%1 { background: white; border-radius: 12px; }").arg(name));
    return card;
}

QWidget *separatorLine() {
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #EEF0F3;"));
    return line;
}

QScrollArea *rowsScrollArea(QWidget *rows) {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                         " { background: transparent; }"));
    scroll->setWidget(rows);
    return scroll;
}

} // namespace PagePieces
