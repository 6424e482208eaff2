#pragma once

#include <QWidget>

class Navigator;
class QPushButton;

// A plain frame around the inner screens until the main frame with its sidebar and account
// menu takes its place: a white page with a top bar that moves the window and offers
// "登录" while nobody is signed in.
class InterimShellFrame : public QWidget {
    Q_OBJECT
public:
    explicit InterimShellFrame(Navigator *inner, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void render();
    QPushButton *signIn_;
};
