/*
 * Builds the plain widgets that pages are put together from, each styled by its own style sheet
 * and handed to the caller. The functions share no state and can be called in any order. Only the
 * pill takes a parent; the other widgets come back without one, so the caller has to place them in
 * a layout or give them a parent.
 */
#include "widgets/page_pieces.h"

#include "widgets/widget_assets.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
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
    // The id selector keeps the style off the widgets placed inside the card, which would
    // otherwise inherit it.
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
    // The child selectors reach through the viewport to rows itself and stop there, so widgets
    // inside the rows keep their own backgrounds.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                         " { background: transparent; }"));
    // The scroll area takes ownership of rows and deletes it along with itself.
    scroll->setWidget(rows);
    return scroll;
}

QPushButton *startPill(QWidget *parent) {
    ensureWidgetAssets();
    auto *pill = new QPushButton(QIcon(QStringLiteral(":/assets/icons/play.svg")),
                                 QStringLiteral("开始提词"), parent);
    pill->setObjectName(QStringLiteral("startPill"));
    pill->setIconSize(QSize(20, 20));
    pill->setCursor(Qt::PointingHandCursor);
    pill->setStyleSheet(QStringLiteral(
        "QPushButton#startPill { background: #249393; color: white; border-radius: 16px;"
        " padding: 6px 14px 6px 8px; font-weight: 600; }"
        "QPushButton#startPill:hover { background: #1F8080; }"));
    return pill;
}

} // namespace PagePieces
