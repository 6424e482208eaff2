#pragma once

#include <QWidget>

#include <functional>

class QPainter;

// A slider over real values with a fixed number of divisions, drawn in the theme's colours.
// A value set from outside is shown as it is (limited to the range), even off the grid; the
// user's moves snap to the grid. A drag reports every move and its end; a click on the track
// is a drag that ends at once; a key step moves by one division and ends when the key is
// released, so holding an arrow key ends once. With a value label, the label of the value shows
// in a bubble above the thumb while the user moves it.
class SettingSlider : public QWidget {
    Q_OBJECT
public:
    SettingSlider(double minimum, double maximum, int divisions, QWidget *parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    int divisions() const { return divisions_; }
    double step() const { return (maximum_ - minimum_) / divisions_; }

    // The shown value; limited to the range, not snapped. Never emits.
    void setValue(double value);
    double value() const { return value_; }
    bool isDragging() const { return dragging_; }
    // The bubble's text for a value; none (the default) shows no bubble.
    void setValueLabel(std::function<QString(double)> label);
    // The bubble shown now, empty when none.
    QString shownValueLabel() const;

    // The value at a point of the widget, snapped to the grid.
    double valueAt(double x) const;
    // Where the thumb of `value` sits.
    double positionOf(double value) const;

    QSize sizeHint() const override;

    static constexpr int thumbDiameter = 20;
    static constexpr int trackHeight = 4;
    static constexpr int valueLabelHeight = 26;

Q_SIGNALS:
    void moved(double value);
    void released(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    double snapped(double value) const;
    void moveTo(double value);
    void finish();
    void paintValueLabel(QPainter &painter, double thumb, double middle) const;

    double minimum_;
    double maximum_;
    int divisions_;
    double value_;
    bool dragging_ = false;
    bool keyStepping_ = false;
    std::function<QString(double)> valueLabel_;
};
