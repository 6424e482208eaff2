#pragma once

#include "core/async/future.h"
#include "features/shell/mic_level_meter.h"
#include "services/audio_recorder.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class UserInfoProvider;

// The settings dialog's state: the shown tab, the stay-on-top switch, the host's gender, the
// microphone choice with its own preview capture and level meter, the shortcut switches and
// the guard of the manual upgrade check. The preview runs only while the basic tab is shown
// and ends, with the dialog's recorder, when the dialog closes.
class ShellSettingVm : public QObject {
    Q_OBJECT
public:
    static constexpr int basicTab = 0;
    static constexpr int shortcutTab = 1;
    static constexpr int aboutTab = 2;
    static constexpr int disposeDelayMs = 80;
    static const QString inputDeviceKey; // "shell_input_device_id"

    explicit ShellSettingVm(UserInfoProvider &users, QObject *parent = nullptr);
    ~ShellSettingVm() override;

    static const QStringList &tabs();
    int currentTab() const { return currentTab_; }
    bool stayOnTop() const { return stayOnTop_; }
    bool checkingUpdate() const { return checkingUpdate_; }
    bool loadingDevices() const { return loadingDevices_; }
    const std::optional<QString> &micMessage() const { return micMessage_; }
    const QList<AudioInputDevice> &devices() const { return devices_; }
    const std::optional<AudioInputDevice> &selectedDevice() const { return selectedDevice_; }
    bool previewRunning() const { return previewRunning_; }
    bool meterShown() const { return previewRunning_ && !micMessage_; }
    const QList<double> &levels() const { return meter_.levels(); }
    // The signed-in user's gender: 0 女主播, 1 男主播 (0 without a record or value).
    int gender() const;
    QString pickerLabel() const;
    AudioRecorder *recorder() const { return recorder_; }

    // Loads the shortcut switches, then reads the devices and starts the preview.
    void start();
    void selectTab(int tab);
    void setStayOnTop(bool on);
    // None stands for the system's default input.
    void chooseDevice(const std::optional<AudioInputDevice> &device);
    Future<Unit> loadInputDevices();
    Future<Unit> startMicPreview();
    Future<Unit> stopMicPreview();
    void onMicPcm(const QByteArray &chunk);
    // Stores the gender on the service and refreshes the user; tells the user how it went.
    Future<Unit> setGender(int value);
    Future<Unit> setShortcutEnabled(const QString &id, bool enabled);
    // Guards the manual upgrade check: false when one runs already.
    bool beginUpdateCheck();
    void endUpdateCheck();
    // Stops the preview and lets the recorder go shortly after (the dialog closes).
    void disposeMicResources();

Q_SIGNALS:
    void changed();
    // The meter's bars moved; only they need drawing.
    void levelsChanged();

private:
    void persistSelectedInputDevice();
    void endPreview();

    UserInfoProvider &users_;
    int currentTab_ = basicTab;
    bool stayOnTop_ = true;
    bool checkingUpdate_ = false;
    bool devicesRequested_ = false;
    bool loadingDevices_ = false;
    std::optional<QString> micMessage_;
    QList<AudioInputDevice> devices_;
    std::optional<AudioInputDevice> selectedDevice_;
    QPointer<AudioRecorder> recorder_;
    QMetaObject::Connection pcmSubscription_;
    QMetaObject::Connection failureSubscription_;
    bool previewRunning_ = false;
    MicLevelMeter meter_;
    bool disposed_ = false;
};
