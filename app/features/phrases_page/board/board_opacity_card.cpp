/*
 * Shows the board opacity as a slider with a percent label and passes its movements on as signals.
 * A move updates the label and emits moved() for a live preview; a release emits committed() for
 * storing. The card itself saves nothing.
 */
#include "features/phrases_page/board/board_opacity_card.h"

#include "features/setting_page/title_component.h"
#include "widgets/setting_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

BoardOpacityCard::BoardOpacityCard(qreal opacity, QWidget *parent)
    : QWidget(parent)
    , slider_(new SettingSlider(0, 1, kSteps, this))
    , value_(new QLabel(this)) {
    setObjectName(QStringLiteral("boardOpacityCard"));
    // Set before the signals are connected below, so the starting value is not reported as a user
    // change.
    slider_->setObjectName(QStringLiteral("boardOpacitySlider"));
    // A stored value off the twenty steps shows as stored.
    slider_->setValue(opacity);
    slider_->setValueLabel([](double value) { return QString::number(value, 'f', 2); });
    value_->setObjectName(QStringLiteral("boardOpacityValue"));
    value_->setTextFormat(Qt::PlainText);
    // A fixed width keeps the slider from changing length as the text goes from "5%" to "100%".
    value_->setFixedWidth(56);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    showValue(opacity);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new TitleComponent(QStringLiteral("背景透明度"), {}, this));
    auto *row = new QHBoxLayout;
    row->addWidget(slider_, 1);
    row->addWidget(value_);
    layout->addLayout(row);

    connect(slider_, &SettingSlider::moved, this, [this](double value) {
        showValue(value);
        Q_EMIT moved(value);
    });
    connect(slider_, &SettingSlider::released, this,
            [this](double value) { Q_EMIT committed(value); });
}

void BoardOpacityCard::showValue(qreal opacity) {
    // Rounded rather than cut off: 0.29 * 100 is slightly below 29 in floating point and would
    // otherwise show as 28%.
    value_->setText(QString::number(std::lround(opacity * 100)) + QStringLiteral("%"));
}
