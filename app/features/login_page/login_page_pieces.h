#pragma once

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include "widgets/window_drag_area.h"

class ClockTimer;

// The white card: presses on it stay on it, so only its marked strips move the window.
class LoginCard : public QFrame {
    Q_OBJECT
public:
    explicit LoginCard(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The captcha picture in a 128 x 46 box with a pale accent border: a small spinner while the
// first picture loads. When no picture could be had, the spinner stands still in grey until
// the next load (the refresh button) starts it again.
class CaptchaBox : public QWidget {
    Q_OBJECT
public:
    explicit CaptchaBox(QWidget *parent = nullptr);
    void setPicture(const QByteArray &bytes);
    void setLoading(bool loading);
    bool hasPicture() const { return !picture_.isNull(); }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray source_;
    QPixmap picture_;
    void updateSpinner();

    ClockTimer *spin_;
    int angle_ = 0;
    bool loading_ = true;
};
