#pragma once

#include "features/setting_page/live_setting_panel_vm.h"

#include <QString>

// The text panel's working copy; the initial values stand until the stored settings arrive.
struct LiveTextSettings {
    qint64 fontColorValueChoice = 0;
    qint64 backgroundColorValueChoice = 0;
    QString screenOrientation = QStringLiteral("vertical");
    QString alignType = QStringLiteral("left");
    double speedValue = 10;
    double fontSizeValue = 16;
    double lineHeightValue = 1.4;
    bool isMirror = false;
    qint64 opacityValue = 70;
    qint64 rotate = 0;
    QString fontFamilyValueChoice;
};

// How the prompter text looks and moves: alignment, speed, font, size, colours, line spacing,
// mirroring, and for the phone's prompter its window shape, opacity and rotation. Every choice
// is stored at once; choosing what is already chosen changes nothing.
class PageLiveSettingVm : public LiveSettingPanelVm {
    Q_OBJECT
public:
    using LiveSettingPanelVm::LiveSettingPanelVm;

    const LiveTextSettings &values() const { return values_; }

    void chooseScreenOrientation(const QString &orientation);
    void chooseAlignType(const QString &align);
    void chooseFontFamily(const QString &familyKey);
    void chooseLineHeight(double lineHeight);
    void chooseFontColor(int index);
    void chooseBackgroundColor(int index);
    void setMirror(bool mirror);
    // A quarter turn further: 0, 1, 2, 3, 0, ...
    void rotateQuarter();

    static constexpr double speedMin = 1, speedMax = 100;
    static constexpr int speedDivisions = 50;
    static constexpr double fontSizeMin = 14, fontSizeMax = 120;
    static constexpr int fontSizeDivisions = 106;
    static constexpr double opacityMin = 1, opacityMax = 100;
    static constexpr int opacityDivisions = 50;

protected:
    void adopt(const ModelLiveConfig &config) override;
    std::pair<QString, QJsonValue> setSlider(SlideType slider, double value) override;

private:
    template <typename T>
    void choose(T LiveTextSettings::*field, const T &value, const QString &key);

    LiveTextSettings values_;
};
