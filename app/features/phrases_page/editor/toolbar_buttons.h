#pragma once

#include <QAbstractButton>
#include <QColor>

class ClockTimer;

// The painted icons of the editor's toolbar.
enum class ToolbarIcon { undo, redo, bold, italic, underline, textColor, backgroundColor, arrow };

// One icon button of the toolbar. It never takes the keyboard focus, so typing goes on in the
// editing area after a click. "Selected" shows that the selection has the button's style; a
// colour bar (16 x 3) under the icon shows the colour the button applies.
class ToolbarIconButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarIconButton(ToolbarIcon icon, const QString &tooltip, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setBarColor(const QColor &color);
    QColor barColor() const { return barColor_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToolbarIcon icon_;
    bool selected_ = false;
    QColor barColor_;
};

// The "清除格式" button: text on a background tinted with the accent while pressed and for
// 240 ms after a tap.
class ToolbarTextButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QRgb accent = 0xFF249393;
    static constexpr int flashMs = 240;

    explicit ToolbarTextButton(const QString &label, QWidget *parent = nullptr);

    bool isFlashing() const { return flashing_; }
    bool isTinted() const { return flashing_ || isDown(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ClockTimer *flashTimer_;
    bool flashing_ = false;
};

// Draws a toolbar icon into a square; also used by the colour menu.
void paintToolbarIcon(QPainter &painter, ToolbarIcon icon, const QRectF &box, const QColor &ink);
void paintResetIcon(QPainter &painter, const QRectF &box, const QColor &ink);
