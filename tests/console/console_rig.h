#pragma once

#include "../api/standin_fixture.h"

#include "core/utils/manual_clock.h"
#include "features/prompter_console/prompter_console_vm.h"
#include "features/prompter_console/sync_preview_pane.h"
#include "provider/remote_provider.h"
#include "provider/set_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "provider/user_info_provider.h"
#include "realtime/remote_relay_server.h"
#include "test_support.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QWidget>

#include <functional>
#include <memory>

// One console over the real remote channel: the stand-in service (its replies held back on the
// manual clock when asked), the relay stand-in with its scripted phone, the real providers and
// the real preview pane in a window, so the engine has a board to measure and scroll.
class ConsoleRig {
public:
    // The clock lives as long as the test run: the shared network clients keep its timers.
    explicit ConsoleRig(ManualClock &clock);
    ~ConsoleRig();
    bool ready() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // Builds the console and its preview; false when it did not greet the relay in time. With
    // userKnown false the user record has not arrived yet when the console starts.
    bool open(bool userKnown = true);
    void close();

    PrompterConsoleVm &vm() { return *vm_; }
    SyncPreviewPane &preview() { return *preview_; }
    StandinFixture &standin() { return *standin_; }
    RemoteRelayServer &relay() { return *relay_; }
    RemoteProvider &remote() { return *remote_; }
    UserInfoProvider &user() { return *user_; }
    TavrinSettingProvider &settings() { return *settings_; }
    ManualClock &clock() { return clock_; }

    // What the phone received since the last clearCommands, in order.
    QList<QJsonObject> commands() const;
    QStringList tags() const;
    int count(const QString &tag) const { return int(tags().count(tag)); }
    QJsonObject last(const QString &tag) const;
    void clearCommands() { phone_->clear(); }
    QStringList toasts() const;
    void clearToasts() { toasts_->clear(); }

    // Advances the manual clock in 10 ms steps, running what falls due and what arrived.
    void advance(int ms);
    // Pushes a script and waits for its load and the console's toast saying how it went.
    bool push(qint64 id, int folderIndex);

private:
    ManualClock &clock_;
    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<RemoteRelayServer> relay_;
    std::unique_ptr<UserInfoProvider> user_;
    std::unique_ptr<RemoteProvider> remote_;
    std::unique_ptr<TavrinSettingProvider> settings_;
    std::unique_ptr<SetProvider> set_;
    std::unique_ptr<QSignalSpy> phone_;
    std::unique_ptr<QSignalSpy> toasts_;
    std::unique_ptr<QWidget> window_;
    PrompterConsoleVm *vm_ = nullptr;
    SyncPreviewPane *preview_ = nullptr;
    QString error_;
};
