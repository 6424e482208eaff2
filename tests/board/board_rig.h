#pragma once

#include "core/utils/manual_clock.h"
#include "features/phrases_page/board/board_view_model.h"
#include "provider/tavrin_setting_provider.h"
#include "test_support.h"
#include "widgets/board/board_script_list.h"
#include "widgets/board/widget_ai_word_render.h"

#include <QWidget>

#include <memory>

// One board for the engine tests: the real engine, drawn by the real text view in a window of
// known size, with a manual clock that also stamps the frames.
struct BoardRigOptions {
    PrompterType mode = PrompterType::board;
    BoardViewModelFlags flags;
    RemoteProvider *remote = nullptr;
    SetProvider *set = nullptr;
    UserInfoProvider *user = nullptr;
    qint64 id = 0;
    QSize size{400, 300};
    // A test that talks to the network keeps one manual clock for its whole run, because the
    // shared clients' timers live longer than a board.
    ManualClock *sharedClock = nullptr;
};

// A board following speech.
inline BoardRigOptions speechBoard() {
    BoardRigOptions options;
    options.mode = PrompterType::ai;
    return options;
}

class BoardRig {
public:
    explicit BoardRig(BoardRigOptions options = {});
    ~BoardRig();

    BoardViewModel &vm() { return *vm_; }
    BoardScriptList &list() { return render_->list(); }
    WidgetAiWordRender &render() { return *render_; }
    ManualClock &clock() { return sharedClock_ ? *sharedClock_ : ownClock_->clock(); }
    TavrinSettingProvider &settings() { return settings_; }
    QWidget &window() { return window_; }

    // Puts a text on the board the way a load does, and lays the list out.
    void show(const QString &text);
    // One displayed frame, `ms` after the previous one.
    void frame(int ms = 16);
    void frames(int count, int ms = 16);
    // Frames until the list's animation is over.
    void settle(int maxFrames = 2000);
    // Waits on the manual clock: timers due on the way fire, queued work runs.
    void advance(int ms);

    // Where the read position sits on screen: y of the place `index` in window coordinates.
    qreal placeY(int index);
    qreal guideY();

private:
    TestFolders folders_;
    ManualClock *sharedClock_;
    std::unique_ptr<ManualClockScope> ownClock_;
    TavrinSettingProvider settings_;
    QWidget window_;
    std::unique_ptr<BoardViewModel> vm_;
    WidgetAiWordRender *render_ = nullptr;
};
