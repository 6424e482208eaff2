#pragma once

#include <QWidget>

class ClockTimer;

// A small turning arc in the theme's colour, for a part of a screen that waits for data.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {side, side}; }

    static constexpr int side = 32;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ClockTimer *tick_;
    int angle_ = 0;
};
