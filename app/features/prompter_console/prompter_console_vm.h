#pragma once

#include "core/async/future.h"
#include "models/model_live_config.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <optional>

class BoardViewModel;
class ClockTimer;
class RemoteProvider;
class SetProvider;
class TavrinSettingProvider;
class UserInfoProvider;

struct PrompterConsoleProviders {
    TavrinSettingProvider *settings = nullptr;
    RemoteProvider *remote = nullptr;
    SetProvider *set = nullptr;
    UserInfoProvider *user = nullptr;
};

// The console's state around its engine, which runs in the controller role: every action on
// the engine also goes to the phone. Script switches run one at a time, so a held or hammered
// arrow key never lets the phone run ahead of the desktop; the hold buttons repeat on the clock
// and stop on release, on focus loss and with this object.
class PrompterConsoleVm : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldRepeatMs = 280;
    static constexpr int kStepPx = 50;
    static constexpr int kRelayoutMs = 10;
    static inline const QString kRoute = QStringLiteral("/prompter-console");

    explicit PrompterConsoleVm(const PrompterConsoleProviders &providers,
                               QObject *parent = nullptr);
    ~PrompterConsoleVm() override;

    BoardViewModel &engine() const;
    RemoteProvider *remote() const { return providers_.remote; }

    // After the first frame: report the use; connect and enter speech-following mode once the
    // signed-in user's phone is known (the relay knows the console by it).
    void start();
    Future<Unit> bootBoard();

    void pushWord(qint64 id, int folderIndex);
    void prev();
    void next();
    void reset();
    void ff(); // one step back
    void fb(); // one step on
    Future<Unit> toggleAi();
    void reconnect();
    void releaseConnection();
    void onRouteChanged(const QString &path);
    // A key-down or key-repeat outside any text field; true when the key is the console's.
    bool onKey(int key);

    void rewindDown();
    void rewindUp();
    void forwardDown();
    void forwardUp();
    void stopHolds();

    // Keeps the engine's layout values in step with the prompter settings; true when they
    // differed and the preview was laid out again.
    bool syncSettings(const ModelLiveConfig &config);

    bool connected() const;
    bool released() const { return released_; }
    bool closed() const { return closed_; }
    bool aiStarting() const { return aiStarting_; }
    bool aiShownOn() const;
    bool isPushed() const;
    bool isSwitching() const { return switching_; }
    bool isHolding() const;
    const std::optional<QDateTime> &lastCommandAt() const { return lastCommandAt_; }
    QString phone() const;
    std::optional<QString> lastPushedTitle() const;

Q_SIGNALS:
    void changed();

private:
    void bootWhenSignedIn();
    void switchTo(bool forward);
    void touch();
    void toast(const QString &text) const;
    void restorePhone();
    void startHold(ClockTimer *timer, void (PrompterConsoleVm::*step)());

    PrompterConsoleProviders providers_;
    QPointer<BoardViewModel> engine_;
    ClockTimer *rewindTimer_;
    ClockTimer *forwardTimer_;
    bool released_ = false;
    bool closed_ = false;
    bool aiStarting_ = false;
    bool aiOn_ = false;
    bool switching_ = false;
    bool disposed_ = false;
    bool startRequested_ = false;
    bool booted_ = false;
    std::optional<int> pushedFolderIndex_;
    std::optional<QDateTime> lastCommandAt_;
};
