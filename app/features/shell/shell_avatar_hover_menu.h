#pragma once

#include "core/async/future.h"
#include "features/shell/shell_icons.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class ClockTimer;
class QLabel;
class QPushButton;
class ShellAccountVm;

// A line of the account panel: icon and text in dark grey on a rounded row that shades on hover.
class ShellUserMenuLine : public QAbstractButton {
    Q_OBJECT
public:
    ShellUserMenuLine(ShellIcon icon, const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ShellIcon icon_;
    bool hovered_ = false;
};

// The floating account panel: the user, "设置", unbinding this computer, "退出登录".
class ShellAccountPanel : public QWidget {
    Q_OBJECT
public:
    ShellAccountPanel(const QString &nickname, const QString &deviceName, QWidget *parent);

Q_SIGNALS:
    void hoverChanged(bool hovered);
    void settingsChosen();
    void unbindChosen();
    void signOutChosen();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The account area of the top bar: "登录" while signed out; signed in, the nickname, and the
// panel while the mouse rests on it or on the panel (with a 120 ms grace to move between them).
class ShellAvatarHoverMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int closeDelayMs = 120;

    explicit ShellAvatarHoverMenu(QWidget *parent = nullptr);
    ~ShellAvatarHoverMenu() override;

    ShellAccountPanel *panel() const { return panel_; }
    // The sign-in screen as a dialog over the current screen; completes when it closes.
    Future<Unit> openLoginDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void _showEntry();
    void _scheduleClose();
    void _removeEntry();
    void signOut();

    ShellAccountVm *vm_;
    QPushButton *signIn_;
    QLabel *nickname_;
    ClockTimer *closeTimer_;
    QPointer<ShellAccountPanel> panel_;
    bool triggerHovered_ = false;
    bool panelHovered_ = false;
};
