#pragma once

#include "core/constants/from_view_type.h"
#include "core/constants/slide_type.h"
#include "models/model_live_config.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>

#include <optional>

class RemoteProvider;
class TavrinSettingProvider;

// What the two settings panels share: a working copy of the stored settings, filled when the
// panel starts and again whenever the stored settings change (the phone may change them while
// the panel is open), one key stored per user action, and, for the phone's panels, the whole
// record sent to the phone 100 ms after each stored change.
class LiveSettingPanelVm : public QObject {
    Q_OBJECT
public:
    // `phone`: the signed-in user's phone, taken once; null when there is no user record.
    LiveSettingPanelVm(FromViewType origin, TavrinSettingProvider &settings, RemoteProvider &remote,
                       QString phone, QObject *parent = nullptr);

    FromViewType origin() const { return origin_; }
    // False until the stored settings have been read; the panel shows the defaults until then.
    bool loaded() const { return loaded_; }
    // The slider being dragged, if any: its value is the user's, not the stored one.
    std::optional<SlideType> dragging() const { return dragging_; }

    // Reads the stored settings into the working copy and follows their later changes.
    void start();

    // A slider is moved: only the working copy changes, nothing is stored.
    void dragSlider(SlideType slider, double value);
    // A drag ends (or a click on the track, or a key step): the value is stored.
    void endSlider(SlideType slider, double value);

    static constexpr int sendDelayMs = 100;

Q_SIGNALS:
    void changed();

protected:
    // Copies the panel's fields out of the stored settings; the dragged slider's is kept.
    virtual void adopt(const ModelLiveConfig &config) = 0;
    // Sets the slider's field of the working copy; yields the key and the value to store.
    virtual std::pair<QString, QJsonValue> setSlider(SlideType slider, double value) = 0;

    // Stores one key, then runs the send step.
    void store(const QString &key, const QJsonValue &value);

private:
    void reload();
    void sendSocket();

    FromViewType origin_;
    TavrinSettingProvider &settings_;
    QPointer<RemoteProvider> remote_;
    QString phone_;
    bool loaded_ = false;
    std::optional<SlideType> dragging_;
};
