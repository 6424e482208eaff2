#pragma once

#include <QMouseEvent>
#include <QWidget>

#include <functional>

// A list row that reports a left click released on it. Its own buttons and grips take their
// presses first, so a click on them is not a tap on the row.
class TapRow : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onTap;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            onTap)
            onTap();
    }
};
