#pragma once

#include "features/shell/shell_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

// One of the program's own window buttons: a 16 px grey icon on a 46 x 40 area that fills on
// hover (with its own colour, and then a white icon, or light grey).
class WinBtn : public QAbstractButton {
    Q_OBJECT
public:
    WinBtn(ShellIcon icon, std::optional<QColor> hoverColor, QWidget *parent = nullptr);

    bool hovered() const { return hovered_; }
    QSize sizeHint() const override { return QSize(46, 40); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ShellIcon icon_;
    std::optional<QColor> hoverColor_;
    bool hovered_ = false;
};

// Minimise, maximise or restore, close.
class ShellWindowButtons : public QWidget {
    Q_OBJECT
public:
    explicit ShellWindowButtons(QWidget *parent = nullptr);
};

// The frame's 86 px top bar: the window's drag area (a double click toggles maximised), with
// the window buttons and the account area at its right end.
class ShellTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 86;

    explicit ShellTopBar(QWidget *parent = nullptr);

Q_SIGNALS:
    // Once, when the bar has been drawn for the first time.
    void firstPainted();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Set while the window follows the mouse itself (no window manager to hand the drag to).
    std::optional<QPoint> dragOrigin_;
    QPoint windowOrigin_;
    bool painted_ = false;
};

// Toggles between maximised and normal.
void toggleMaximized();
