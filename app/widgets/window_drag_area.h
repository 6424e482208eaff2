#pragma once

#include <QLabel>
#include <QWidget>

// Moves the window when dragged with the left button.
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static void startMove(QWidget *from);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// Moves the window the same way from a text label (dialog headings).
class DragLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
