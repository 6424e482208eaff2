/*
 * Shows a colour menu as a child widget laid over the anchor's whole window. The constructor fills
 * a scrolling card with rows, and open() sizes the layer, places the card beside the anchor and
 * takes the keyboard focus. A click on a row goes through choose(), which closes the menu and
 * emits picked(); a press outside the card, Escape or a resize of the window closes it without a
 * signal.
 */
#include "features/phrases_page/editor/color_menu_popup.h"

#include "features/phrases_page/editor/editor_palette.h"
#include "features/phrases_page/editor/toolbar_buttons.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int rowHeight = 32;
constexpr int cardWidth = 160;
constexpr int cardMaxHeight = 260;

// One row of the menu: "默认" with a reset icon, or a swatch and the colour's "#RRGGBB".
class ColorMenuRow : public QAbstractButton {
public:
    ColorMenuRow(QRgb color, QWidget *parent)
        : QAbstractButton(parent)
        , color_(color) {
        // Keeps the focus on the popup, whose keyPressEvent() handles Escape.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // Repaints the row when the pointer enters or leaves, which the highlight in paintEvent()
        // depends on.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(rowHeight);
        // The mask drops the alpha byte and the padding keeps leading zeros: 0xFF00AA0F becomes
        // "#00AA0F".
        setText(
            color == EditorPalette::defaultMarker
                ? QStringLiteral("默认")
                : QStringLiteral("#%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            painter.fillRect(rect(), QColor(0, 0, 0, 14));
        const QRectF swatch(12, (height() - 18) / 2.0, 18, 18);
        if (color_ == EditorPalette::defaultMarker) {
            paintResetIcon(painter, swatch, QColor(0x44, 0x44, 0x44));
        } else {
            QPainterPath path;
            path.addRoundedRect(swatch, 4, 4);
            painter.fillPath(path, QColor::fromRgba(color_));
            painter.setPen(QColor(0xDD, 0xDD, 0xDD));
            painter.drawPath(path);
        }
        QFont font = this->font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawText(rect().adjusted(40, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QRgb color_;
};

} // namespace

ColorMenuPopup::ColorMenuPopup(QWidget *anchor, const QList<QRgb> &colors)
    : QWidget(anchor->window())
    , anchor_(anchor)
    , card_(new QWidget(this)) {
    // The menu is made for one use; closing it also schedules its deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    card_->setObjectName(QStringLiteral("colorMenuCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(
        QStringLiteral("#colorMenuCard { background: white; border: 1px solid #E3E3E3;"
                       " border-radius: 8px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    card_->setGraphicsEffect(shadow);

    auto *scroll = new QScrollArea(card_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    list->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    QList<QRgb> entries = {EditorPalette::defaultMarker};
    entries += colors;
    for (QRgb color : entries) {
        auto *row = new ColorMenuRow(color, list);
        connect(row, &QAbstractButton::clicked, this, [this, color] { choose(color); });
        rows->addWidget(row);
    }
    scroll->setWidget(list);
    auto *cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    cardLayout->addWidget(scroll);
    // The 10 px are the list's margins (4 + 4) and the card's (1 + 1). Five colours and the
    // default row give 6 * 32 + 10 = 202; from eight rows on, 266 exceeds the limit and the list
    // scrolls.
    const int height = std::min(cardMaxHeight, int(entries.size()) * rowHeight + 10);
    card_->setFixedSize(cardWidth, height);
    window()->installEventFilter(this);
}

// The geometry comes first, because placeCard() measures against the popup's own width and height.
void ColorMenuPopup::open() {
    setGeometry(window()->rect());
    placeCard();
    show();
    raise();
    setFocus();
}

// Prefers the place below the anchor and goes above it when the card would not fit. The inner max
// keeps the upper bound of the clamp from falling below 4 in a narrow window, which std::clamp
// does not allow.
void ColorMenuPopup::placeCard() {
    const QRect anchor(anchor_->mapTo(window(), QPoint(0, 0)), anchor_->size());
    int x = std::clamp(anchor.left(), 4, std::max(4, width() - card_->width() - 4));
    int y = anchor.bottom() + 4;
    if (y + card_->height() > height() - 4)
        y = std::max(4, anchor.top() - card_->height() - 4);
    card_->move(x, y);
}

// Closing hides the menu and defers its deletion to the event loop, so the signal can still be
// sent afterwards.
void ColorMenuPopup::choose(QRgb color) {
    close();
    Q_EMIT picked(color);
}

// Presses that the card's widgets leave unhandled arrive here too, hence the test of the position.
void ColorMenuPopup::mousePressEvent(QMouseEvent *event) {
    if (!card_->geometry().contains(event->position().toPoint()))
        close();
}

void ColorMenuPopup::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The layer and the card were placed for the old window size, so a resize closes the menu instead
// of moving it.
bool ColorMenuPopup::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window() && event->type() == QEvent::Resize)
        close();
    return QWidget::eventFilter(watched, event);
}
