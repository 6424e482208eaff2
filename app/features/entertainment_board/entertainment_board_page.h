#pragma once

#include "core/constants/button_type.h"
#include "core/router/app_router.h"
#include "core/window/window_manager.h"
#include "features/entertainment_board/entertainment_board_page_state.h"
#include "models/model_live_config.h"

#include <QWidget>

#include <optional>

class BoardBottomBar;
class BoardBottomBarAction;
class BoardBottomBarScroll;
class BoardStatusDots;
class BoardWindowControls;
class EntertainmentBoardSplitter;
class EntertainmentCategoryRail;
class EntertainmentYulePanel;
class VoiceListeningDialog;
class VoiceSearchPills;
class YuleTitleBlock;
class QHBoxLayout;
class QPushButton;
class SmallSpinner;
class WidgetAiWordRender;
class WidgetXuXianRender;

// The interaction board of "/entertainment-board": the always-on-top board frame with the
// script on a prompter area at the top, a splitter, and below it one interaction line at a
// time under its title; category rails at both sides; window controls and a toolbar while the
// pointer is over the window. Only the exit button leaves it.
class EntertainmentBoardPage : public QWidget, public WindowListener {
    Q_OBJECT
public:
    static constexpr int kControlsMargin = 10;
    static constexpr int kDotsTop = 10;
    static constexpr int kVoiceGap = 16;
    // The lowest background alpha: a fully see-through window would let the pointer through
    // on some desktops, and the board would never see it come in.
    static constexpr int kHoverFloorAlpha = 2;

    explicit EntertainmentBoardPage(const EntertainmentBoardRouteExtra &extra,
                                    QWidget *parent = nullptr);
    ~EntertainmentBoardPage() override;

    EntertainmentBoardPageState &state() const { return *state_; }
    EntertainmentCategoryRail *leftRail() const { return leftRail_; }
    EntertainmentCategoryRail *rightRail() const { return rightRail_; }
    EntertainmentYulePanel *yulePanel() const { return panel_; }
    EntertainmentBoardSplitter *splitter() const { return splitter_; }
    QWidget *prompterArea() const { return prompter_; }
    QPushButton *pickButton() const { return pickButton_; }
    WidgetAiWordRender *textView() const { return render_; }
    BoardWindowControls *windowControls() const { return controls_; }
    BoardStatusDots *statusDots() const { return dots_; }
    BoardBottomBar *bottomBar() const { return bar_; }
    // The toolbar's place for the voice search pills (absent in mode ai_remote).
    QHBoxLayout *voicePillSlot() const { return voiceSlot_; }
    QWidget *voicePills() const { return voicePills_; }
    VoiceSearchPills *voiceSearchPills() const { return voiceSearchPills_; }
    // The title block in the lower panel's header: regenerate, ask the chat bot, or a label.
    YuleTitleBlock *titleBlock() const { return titleBlock_; }
    // The toolbar action with this label, if shown.
    BoardBottomBarAction *chip(const QString &label) const;

    void _handleButtonType(ButtonType type);
    void _setAlwaysOnTop(bool value);
    void toggleFullScreen();
    void _buildPopupSpeech();
    void _openSettingsDialog();
    void _openLineSettingsDialog();
    void _openOpacitySheet();

    // WindowListener
    void onWindowResize() override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPrompterArea();
    void buildToolbar();
    void refresh();
    void refreshChips();
    void refreshRails();
    void refreshHeader();
    void place();
    void realignAfterFrame();
    void reclaimFocus(QWidget *now);
    void requestExit();

    EntertainmentBoardPageState *state_;
    EntertainmentCategoryRail *leftRail_;
    EntertainmentCategoryRail *rightRail_;
    QWidget *prompter_;
    WidgetXuXianRender *guideLine_ = nullptr;
    WidgetAiWordRender *render_ = nullptr;
    BoardStatusDots *dots_ = nullptr;
    BoardWindowControls *controls_ = nullptr;
    QPushButton *pickButton_ = nullptr;
    EntertainmentBoardSplitter *splitter_;
    EntertainmentYulePanel *panel_;
    BoardBottomBarScroll *barScroll_;
    BoardBottomBar *bar_;
    SmallSpinner *spinner_;
    QList<BoardBottomBarAction *> chips_;
    QWidget *voicePills_ = nullptr;
    VoiceSearchPills *voiceSearchPills_ = nullptr;
    YuleTitleBlock *titleBlock_ = nullptr;
    VoiceListeningDialog *listeningDialog_ = nullptr;
    QHBoxLayout *voiceSlot_ = nullptr;
    std::optional<ModelLiveConfig> shownConfig_;
    bool firstFramePainted_ = false;
    bool exiting_ = false;
};
