#pragma once

#include "core/async/future.h"
#include "core/constants/prompter_type.h"
#include "features/phrases_page/pickers/widget_push_word.h"
#include "models/model_live_config.h"

#include <QObject>
#include <QPointer>

#include <optional>

class BoardViewModel;
class RemoteProvider;
class SetProvider;
class TavrinSettingProvider;
class UserInfoProvider;

struct BoardPageArgs {
    qint64 id = 0;
    bool isOfficial = false;
    PrompterType mode = PrompterType::ai;
};

struct BoardPageProviders {
    TavrinSettingProvider *settings = nullptr;
    RemoteProvider *remote = nullptr;
    SetProvider *set = nullptr;
    UserInfoProvider *user = nullptr;
};

// The board screen's own state around its engine: the background opacity, the hover, the
// always-on-top state the window reports, the settings the renderers draw with, and the ways
// off the board. It owns the engine until the board is left; a board left without its exit
// button (a sign-out replacing the route) still stops speech following and the remote session.
class BoardPageVm : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kDefaultOpacity = 0.7;
    static constexpr int kOpacitySteps = 20;

    BoardPageVm(const BoardPageArgs &args, const BoardPageProviders &providers,
                QObject *parent = nullptr);
    ~BoardPageVm() override;

    BoardViewModel &engine() const;
    const BoardPageArgs &args() const { return args_; }
    RemoteProvider *remote() const { return providers_.remote; }

    // The start: the engine starts, then prepare().
    void start();
    // The stored opacity and the prompter settings are read; a board that starts its engine
    // itself (the interaction board) calls only this.
    void prepare();
    // After the board's first frame: the window becomes the board frame, then stays on top.
    Future<Unit> afterFirstFrame();

    // The settings the board is drawn with; none until they have been read once.
    const std::optional<ModelLiveConfig> &config() const { return config_; }
    qreal bgOpacity() const { return bgOpacity_; }
    bool hovering() const { return hovering_; }
    bool isAlwaysOnTop() const { return isAlwaysOnTop_; }
    bool isFullScreen() const;
    bool isClosed() const { return closed_; }

    void setHovering(bool hovering);
    // Moving the opacity slider: shown at once, stored only by commitBgOpacity (the drag's end).
    void setBgOpacity(qreal opacity);
    Future<Unit> commitBgOpacity();
    // The stored opacity preference as the board reads it: an integer percent or a text
    // holding one, clamped to 0 .. 100; anything else gives none.
    static std::optional<qreal> opacityFromStored();

    // Requests the state, then reads back what the window took.
    Future<Unit> _setAlwaysOnTop(bool value);
    void toggleAlwaysOnTop();
    void minimize();
    // Full screen on or off; entering it first turns always-on-top off. False, with the
    // reason in `error`, when the window manager could not.
    bool toggleFullScreen(QString *error);
    void tapBoard();
    void toggleLoop();
    void toggleHalfScreen();
    // A key-down event of the board. Auto-repeat never toggles play and pause.
    void keyDown(int key, bool autoRepeat);
    // The script switching dialog's result: the script to load and its folder chip; none when
    // the dialog was dismissed.
    void applySwitchResult(const std::optional<PushedWord> &result);

    // The exit button, once confirmed: always-on-top off, the engine closed. The caller then
    // leaves the route.
    Future<Unit> exitBoard();
    // The board screen goes away: always-on-top off, the board frame left, and an engine not
    // closed yet is closed in the background.
    void dispose();

Q_SIGNALS:
    void changed();
    // The settings changed in a way that moves the text: re-align after the next frame.
    void realignNeeded();

private:
    void readConfig();
    void applyConfig(const ModelLiveConfig &config);
    void readBackAlwaysOnTop();

    BoardPageArgs args_;
    BoardPageProviders providers_;
    QPointer<BoardViewModel> engine_;
    std::optional<ModelLiveConfig> config_;
    int configGeneration_ = 0;
    qreal bgOpacity_ = kDefaultOpacity;
    bool hovering_ = false;
    bool isAlwaysOnTop_ = false;
    bool closed_ = false;
    bool disposed_ = false;
};
