#pragma once

#include <QWidget>

class Panel;
class PrompterConsoleVm;
class QLabel;
class StatusBar;
class SyncPreviewPane;
class TransportPad;
class WidgetPushWord;

// The screen of "/prompter-console": the desktop as the remote controller of the phone's
// prompter. The page itself holds the console's keys; every button leaves the focus alone, and
// a text field that has the focus keeps its own keys.
class PrompterConsolePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 18;
    static constexpr int kGap = 12;

    explicit PrompterConsolePage(QWidget *parent = nullptr);
    ~PrompterConsolePage() override;

    PrompterConsoleVm &viewModel() const { return *vm_; }
    StatusBar *statusBar() const { return status_; }
    QLabel *notice() const { return notice_; }
    TransportPad *transport() const { return pad_; }
    SyncPreviewPane *preview() const { return preview_; }
    WidgetPushWord *picker() const { return picker_; }

    void restoreShortcutFocus();
    void openSettings();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void boot();
    // Runs a console action from a button: the keys come back to the console first.
    std::function<void()> fromButton(void (PrompterConsoleVm::*action)());

    PrompterConsoleVm *vm_;
    StatusBar *status_;
    QLabel *notice_;
    WidgetPushWord *picker_;
    TransportPad *pad_;
    SyncPreviewPane *preview_;
    bool booted_ = false;
};
