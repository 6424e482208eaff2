#include "features/phrases_page/board/board_opacity_card.h"

#include "features/setting_page/title_component.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The slider counts in percent so that a stored value off the twenty steps shows as stored.
constexpr int kPercentPerStep = 100 / BoardOpacityCard::kSteps;

} // namespace

BoardOpacityCard::BoardOpacityCard(qreal opacity, QWidget *parent)
    : QWidget(parent)
    , slider_(new QSlider(Qt::Horizontal, this))
    , value_(new QLabel(this)) {
    setObjectName(QStringLiteral("boardOpacityCard"));
    slider_->setObjectName(QStringLiteral("boardOpacitySlider"));
    slider_->setFocusPolicy(Qt::StrongFocus);
    slider_->setRange(0, 100);
    slider_->setSingleStep(kPercentPerStep);
    slider_->setPageStep(kPercentPerStep);
    slider_->setValue(int(std::lround(opacity * 100)));
    slider_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,60);"
        " border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: #249393; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: #249393; width: 18px; height: 18px;"
        " margin: -7px 0; border-radius: 9px; }"));
    value_->setObjectName(QStringLiteral("boardOpacityValue"));
    value_->setTextFormat(Qt::PlainText);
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

    // A drag moves on the twenty steps; every other change is already a step.
    connect(slider_, &QSlider::sliderMoved, this, [this](int position) {
        const int snapped = int(std::lround(position / double(kPercentPerStep))) * kPercentPerStep;
        if (snapped != position)
            slider_->setSliderPosition(snapped);
        QToolTip::showText(QCursor::pos(), QString::number(opacityAt(snapped), 'f', 2), slider_);
    });
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        const qreal opacity = opacityAt(position);
        showValue(opacity);
        Q_EMIT moved(opacity);
        if (!slider_->isSliderDown())
            Q_EMIT committed(opacity);
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        QToolTip::hideText();
        Q_EMIT committed(opacityAt(slider_->value()));
    });
}

qreal BoardOpacityCard::opacityAt(int position) const {
    return position / 100.0;
}

void BoardOpacityCard::showValue(qreal opacity) {
    value_->setText(QString::number(std::lround(opacity * 100)) + QStringLiteral("%"));
}
