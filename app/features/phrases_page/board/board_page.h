#pragma once

#include "core/window/window_manager.h"
#include "features/phrases_page/board/board_page_vm.h"
#include "models/model_live_config.h"

#include <QWidget>

#include <optional>

class BoardBottomBar;
class BoardBottomBarAction;
class BoardBottomBarScroll;
class BoardStatusDots;
class BoardWindowControls;
class WidgetAiWordRender;
class WidgetXuXianRender;

// The full-window prompter board of "/board/<id>": the script over a see-through background,
// the window controls and the action bar while the mouse is over the board, the connection
// dots until the first play. A tap plays or pauses; the board keys go to the engine.
class BoardPage : public QWidget, public WindowListener {
    Q_OBJECT
public:
    static constexpr int kControlsMargin = 10;
    static constexpr int kDotsTop = 10;

    explicit BoardPage(const BoardPageArgs &args, QWidget *parent = nullptr);
    ~BoardPage() override;

    BoardPageVm &viewModel() const { return *vm_; }
    WidgetAiWordRender *textView() const { return render_; }
    WidgetXuXianRender *guideLine() const { return guideLine_; }
    BoardWindowControls *windowControls() const { return controls_; }
    BoardBottomBar *bottomBar() const { return bar_; }
    BoardStatusDots *statusDots() const { return dots_; }
    // The chip with this label, if shown.
    BoardBottomBarAction *chip(const QString &label) const;

    // The three settings dialogs and the script switch (bottom-bar chips).
    void openOpacityDialog();
    void openTextSettingsDialog();
    void openGuideLineSettingsDialog();
    void openSwitchDialog();
    // The exit button: asks, then leaves the board.
    void requestExit();

    // WindowListener
    void onWindowResize() override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildChips();
    void refresh();
    void refreshChips();
    void place();
    void realignAfterFrame();
    void reclaimFocus(QWidget *now);
    qreal guideLineBound() const;
    // The board's colour at its current opacity; invalid before the settings are read.
    QColor background() const;
    void noteFirstFrame();

    BoardPageVm *vm_;
    WidgetXuXianRender *guideLine_;
    WidgetAiWordRender *render_;
    BoardStatusDots *dots_;
    BoardWindowControls *controls_;
    BoardBottomBarScroll *barScroll_;
    BoardBottomBar *bar_;
    QList<BoardBottomBarAction *> chips_;
    QWidget *chipGap_ = nullptr;
    std::optional<ModelLiveConfig> shownConfig_;
    bool firstFramePainted_ = false;
    bool exiting_ = false;
};
