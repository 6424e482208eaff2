#pragma once

#include <QPointer>
#include <QWidget>

class Navigator;
class ShellSidebar;
class ShellTopBar;
class ShellVm;

// The top bar above the routed page, which fills the rest.
class ShellRightPanel : public QWidget {
    Q_OBJECT
public:
    ShellRightPanel(QWidget *child, QWidget *parent = nullptr);
    ShellTopBar *topBar() const { return topBar_; }

private:
    ShellTopBar *topBar_;
};

// The frame around every inner screen: the sidebar on the left, the top bar and the routed page
// on the right. Each new frame runs one silent upgrade check once it has been drawn.
class ShellPage : public QWidget {
    Q_OBJECT
public:
    // `child` is the shell's navigator, whose top page is the routed inner screen.
    explicit ShellPage(Navigator *child, QWidget *parent = nullptr);

    Navigator *child() const { return child_; }
    ShellSidebar *sidebar() const { return sidebar_; }
    ShellVm *vm() const { return vm_; }
    bool checkScheduled() const { return checkScheduled_; }

Q_SIGNALS:
    // The silent upgrade check has finished (tests).
    void versionChecked();

private:
    void followRoute();
    void scheduleVersionCheck();
    void _checkVersionOnEnter();

    Navigator *child_;
    ShellVm *vm_;
    ShellSidebar *sidebar_;
    bool checkScheduled_ = false;
};
