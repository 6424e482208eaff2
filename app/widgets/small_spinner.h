#pragma once

#include <QWidget>

class ClockTimer;

// A small turning accent arc for a list that is loading; it turns only while shown, so a
// hidden spinner costs nothing.
class SmallSpinner : public QWidget {
    Q_OBJECT
public:
    explicit SmallSpinner(int size = 28, QWidget *parent = nullptr);

    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ClockTimer *timer_;
    int angle_ = 0;
};
