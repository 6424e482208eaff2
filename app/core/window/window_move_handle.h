#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Makes a widget a handle that moves the window: a left press hands the move to the window
// manager; where there is none (startSystemMove refuses), the window follows the mouse's
// movement until the release. Presses that a child takes (a button) do not move the window.
class WindowMoveHandle : public QObject {
    Q_OBJECT
public:
    static WindowMoveHandle *install(QWidget *area);

    bool isFollowingMouse() const { return following_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowMoveHandle(QWidget *area);

    bool following_ = false;
    QPoint pressGlobal_;
    QPoint windowAtPress_;
};
