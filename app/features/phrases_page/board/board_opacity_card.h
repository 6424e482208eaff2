#pragma once

#include <QWidget>

class QLabel;
class SettingSlider;

// The board's background opacity: a slider from 0 to 1 in twenty steps, its value with two
// decimals above the thumb while it moves and in percent beside it. Moving it shows the
// opacity at once; the end of a drag, a click on the track and a key step store it.
class BoardOpacityCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;
    static constexpr int kSteps = 20;

    explicit BoardOpacityCard(qreal opacity, QWidget *parent = nullptr);
    SettingSlider *slider() const { return slider_; }
    QLabel *valueLabel() const { return value_; }

Q_SIGNALS:
    void moved(qreal opacity);
    void committed(qreal opacity);

private:
    void showValue(qreal opacity);

    SettingSlider *slider_;
    QLabel *value_;
};
