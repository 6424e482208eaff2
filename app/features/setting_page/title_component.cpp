/*
 * Lays out a heading, with an optional smaller line under it, and paints a rounded bar in the free
 * margin to its left. The bar is not a widget: the layout reserves its room, and paintEvent()
 * places it from the title label's current geometry.
 */
#include "features/setting_page/title_component.h"

#include "main/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kGapAfterBar = 8;

QLabel *whiteLabel(const QString &text, int pixelSize, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(qRound(pixelSize * AppTheme::textScale()));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}
} // namespace

TitleComponent::TitleComponent(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent) {
    title_ = whiteLabel(title, 14, this);
    title_->setObjectName(QStringLiteral("titleText"));
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(title_);
    if (!subtitle.isEmpty())
        texts->addWidget(whiteLabel(subtitle, 10, this));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(barWidth + kGapAfterBar, 0, 0, 0);
    row->addLayout(texts);
    setMinimumHeight(barHeight);
}

QString TitleComponent::title() const {
    return title_->text();
}

void TitleComponent::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(AppTheme::seedColor));
    // Centred on the title label rather than on the widget, so a subtitle does not pull the bar
    // down. A label 21 high at y 0 has its centre row at 10, which puts the bar's top at 10.5 - 10
    // = 0.5.
    const double top = (title_->geometry().center().y() + 0.5) - barHeight / 2.0;
    painter.drawRoundedRect(QRectF(0, top, barWidth, barHeight), barWidth / 2.0, barWidth / 2.0);
}
