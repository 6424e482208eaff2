#pragma once

#include "features/setting_page/live_setting_panel_vm.h"

// The guide-line panel's working copy; the initial values stand until the stored settings
// arrive.
struct LiveLineSettings {
    qint64 sublineColorValueChoice = 2;
    qint64 sublinePositionValue = 80;
    qint64 sublineOpacityValue = 100;
};

// Where the board's guide line sits, how opaque it is and its colour.
class PageLiveSettingLineVm : public LiveSettingPanelVm {
    Q_OBJECT
public:
    using LiveSettingPanelVm::LiveSettingPanelVm;

    const LiveLineSettings &values() const { return values_; }
    void chooseColor(int index);

    // The position slider reaches further on windows whose shorter side exceeds 600 px.
    static double positionMax(const QSize &window);
    static constexpr double positionMin = 50;
    static constexpr int positionDivisions = 160;
    static constexpr double opacityMin = 0, opacityMax = 100;
    static constexpr int opacityDivisions = 50;

protected:
    void adopt(const ModelLiveConfig &config) override;
    std::pair<QString, QJsonValue> setSlider(SlideType slider, double value) override;

private:
    LiveLineSettings values_;
};
