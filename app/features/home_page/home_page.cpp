/*
 * Draws the home screen as rows of gradient cards inside a vertically scrolling body. HomePage
 * takes the card table and the row sizes from HomeVm and builds one HomeFeatureCard per entry; a
 * card's button then navigates to the route stored in that entry. A card's subtitle depends on its
 * width, so it is filled in by the resize event and not by the constructor.
 */
#include "features/home_page/home_page.h"

#include "core/router/app_router.h"
#include "features/shell/shell_style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 18;
constexpr int kRowGap = 20;
constexpr int kCardGap = 16;
constexpr int kPadding = 20;

// The text of `text` that fits in two lines of `width`, the second cut with an ellipsis.
QString twoLines(const QString &text, const QFont &font, int width) {
    // A card that has not been laid out yet, or is narrower than its padding, gives zero or less
    // here; the text then stays uncut.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    first.setLineWidth(width);
    // Just the first line is wrapped by the layout engine. Its end, in characters, divides the
    // text: what lies before it is line one, and the rest becomes a single elided line.
    const int firstEnd = first.textStart() + first.textLength();
    layout.endLayout();
    if (firstEnd >= text.size())
        return text;
    const QFontMetrics metrics(font);
    // The explicit line break makes the label show exactly this split, so it needs no word wrap of
    // its own.
    return text.left(firstEnd) + QStringLiteral("\n") +
           metrics.elidedText(text.mid(firstEnd), Qt::ElideRight, width);
}
} // namespace

HomeFeatureCard::HomeFeatureCard(const HomeCard &card, QWidget *parent)
    : QWidget(parent)
    , card_(card)
    , subtitle_(new QLabel(this)) {
    setObjectName(QStringLiteral("homeCard:") + card.route);
    setFixedHeight(card.height);
    setMinimumWidth(120);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    auto *title = new QLabel(card.title, this);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setPixelSize(ShellStyle::px(20));
    bold.setBold(true);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    column->addWidget(title);
    column->addSpacing(8);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setStyleSheet(
        QStringLiteral("color: rgba(255, 255, 255, 230); background: transparent;"));
    // With the Ignored policy the label's text does not count towards the card's width. Otherwise
    // a long subtitle would push the card wider, and the resize would in turn change the subtitle.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(subtitle_);
    column->addStretch(1);
    if (!card.buttonText.isEmpty()) {
        button_ = new QPushButton(card.buttonText, this);
        button_->setObjectName(QStringLiteral("homeCardButton"));
        button_->setProperty("buttonStyle", QStringLiteral("onGradient"));
        button_->setCursor(Qt::PointingHandCursor);
        // The route is captured by value because `card` is a reference that need not outlive the
        // constructor.
        connect(button_, &QPushButton::clicked, this,
                [route = card.route] { appRouter().go(route); });
        column->addWidget(button_, 0, Qt::AlignLeft);
    }
}

void HomeFeatureCard::elideSubtitle() {
    // Cuts from the full subtitle in card_, not from the label's current text, so a card that
    // grows wider gets its words back. A card 240 wide leaves 240 - 2 * 20 = 200 for the text.
    subtitle_->setText(twoLines(card_.subtitle, subtitle_->font(), width() - 2 * kPadding));
}

void HomeFeatureCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    elideSubtitle();
}

void HomeFeatureCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, card_.from);
    fill.setColorAt(1, card_.to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), 16, 16);
}

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
    , vm_(new HomeVm(this)) {
    setObjectName(QStringLiteral("homePage"));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the viewport's width. The cards shrink until a row of three reaches 3 *
    // 120 for the cards, 2 * 16 for the gaps and 2 * 18 for the margins, 428 in all.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("homeBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);
    column->addWidget(buildGrid());
    column->addSpacing(16);
    column->addStretch(1);
    scroll->setWidget(body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QWidget *HomePage::buildGrid() {
    auto *grid = new QWidget;
    auto *rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowGap);
    const QList<HomeCard> &cards = HomeVm::cards();
    // Runs on across the rows, so sizes 3, 3, 1 start at cards 0, 3 and 6. The check against
    // cards.size() ends a row early if the sizes ask for more cards than there are.
    int next = 0;
    for (int size : HomeVm::rowSizes()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(kCardGap);
        for (int i = 0; i < size && next < cards.size(); ++i, ++next) {
            auto *card = new HomeFeatureCard(cards[next], grid);
            cards_.append(card);
            // Equal stretch shares a row evenly: 992 wide gives three cards (992 - 32) / 3 = 320
            // each, while a card alone in its row takes the full width.
            row->addWidget(card, 1);
        }
        rows->addLayout(row);
    }
    return grid;
}
