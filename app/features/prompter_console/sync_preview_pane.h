#pragma once

#include "models/model_live_config.h"

#include <QWidget>

#include <optional>

class PrompterConsoleVm;
class QLabel;
class QStackedLayout;
class SmallSpinner;
class TavrinSettingProvider;
class WidgetAiWordRender;
class WidgetXuXianRender;

// The console's preview of what the phone shows: the console's engine drawn by the board's own
// text view and guide line. It re-reads the prompter settings when they change (not on every
// paint) and keeps the engine's layout values in step with them after the frame.
class SyncPreviewPane : public QWidget {
    Q_OBJECT
public:
    SyncPreviewPane(PrompterConsoleVm &vm, TavrinSettingProvider &settings,
                    QWidget *parent = nullptr);
    ~SyncPreviewPane() override;

    // Takes the engine's current state; the console calls it whenever the engine notifies.
    void refresh();
    QString headerTitle() const;
    QString progressText() const;
    bool showsBoard() const;
    bool waitingForSettings() const { return !config_.has_value(); }
    WidgetAiWordRender *textView() const { return render_; }
    WidgetXuXianRender *guideLineView() const { return guideLine_; }
    int settingsReads() const { return settingsReads_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void readSettings();
    void syncAfterFrame();
    void placeBoard();

    PrompterConsoleVm &vm_;
    TavrinSettingProvider &settings_;
    std::optional<ModelLiveConfig> config_;
    QStackedLayout *stack_;
    SmallSpinner *spinner_;
    QLabel *empty_;
    QWidget *content_;
    QLabel *title_;
    QLabel *progress_;
    QWidget *board_;
    WidgetAiWordRender *render_;
    WidgetXuXianRender *guideLine_;
    int readGeneration_ = 0;
    int settingsReads_ = 0;
    bool syncQueued_ = false;
};
