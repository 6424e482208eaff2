#pragma once

#include "core/async/future.h"

#include <QList>
#include <QWidget>

class GenderSegmentedControl;
class MicLevelBars;
class MicPickerButton;
class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ShellSettingVm;
class ShellShortcutTable;
class ShellToggleSwitch;

// The settings dialog's card: the tab list on the left ("基本设置", "快捷键", "关于升级") and
// the chosen tab's content on the right; a cross at the top right closes it.
class ShellSetting : public QWidget {
    Q_OBJECT
public:
    explicit ShellSetting(QWidget *parent = nullptr);

    ShellSettingVm *vm() const { return vm_; }
    MicLevelBars *levelBars() const { return levelBars_; }
    ShellShortcutTable *shortcutTable() const { return shortcuts_; }

    // Starts the manual upgrade check unless one runs.
    void _checkUpdate();

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTabList();
    QWidget *buildBasicTab();
    QWidget *buildShortcutTab();
    QWidget *buildAboutTab();
    void render();
    void openMicMenu();

    ShellSettingVm *vm_;
    QList<QAbstractButton *> tabButtons_;
    QStackedWidget *pages_ = nullptr;
    ShellToggleSwitch *stayOnTop_ = nullptr;
    GenderSegmentedControl *gender_ = nullptr;
    MicPickerButton *micPicker_ = nullptr;
    QProgressBar *devicesLoading_ = nullptr;
    QLabel *micMessage_ = nullptr;
    MicLevelBars *levelBars_ = nullptr;
    ShellShortcutTable *shortcuts_ = nullptr;
    QPushButton *checkUpdate_ = nullptr;
    QAbstractButton *close_ = nullptr;
};

// Shows the settings dialog over `context`'s window (24 px from its edges, at most 880 px wide
// and 86% of its height high; a tap outside closes it); completes when it has closed.
Future<Unit> openSettingsDialog(QWidget *context);
