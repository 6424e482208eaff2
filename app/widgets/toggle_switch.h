#pragma once

#include <QWidget>

// An on/off switch in the theme's colours: a rounded track with a round thumb that sits right
// when on. A click flips it and reports the new state; setting it from outside does not report.
class ToggleSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return checked_; }
    QSize sizeHint() const override { return {trackWidth, trackHeight}; }

    static constexpr int trackWidth = 46;
    static constexpr int trackHeight = 26;

Q_SIGNALS:
    void toggled(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void flip();
    bool checked_ = false;
};
