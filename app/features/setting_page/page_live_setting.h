#pragma once

#include "core/async/future.h"
#include "core/constants/from_view_type.h"
#include "features/setting_page/page_live_setting_vm.h"

#include <QWidget>

class ColorChipRow;
class FontChoiceRow;
class QLabel;
class QToolButton;
class SettingSegments;
class SettingSlider;
class ToggleSwitch;

// The prompter text settings panel. Its view model reads the stored settings when the panel is
// built; each control stores its key at once (a slider's when the drag ends). The origin decides
// which sections show and whether changes also go to the phone.
class PageLiveSetting : public QWidget {
    Q_OBJECT
public:
    explicit PageLiveSetting(FromViewType origin, QWidget *parent = nullptr);

    // The boards' dialog around the panel: white, corner radius 10, at most 720 px wide and 92 %
    // of the window's height, closed by a tap outside or Escape. Completes once it has closed.
    static Future<int> showDialog(QWidget *context, FromViewType origin);

    PageLiveSettingVm &viewModel() { return *vm_; }
    QSize sizeHint() const override;

    static constexpr int dialogMaxWidth = 720;
    static constexpr double dialogMaxHeightShare = 0.92;

private:
    void build();
    void render();

    PageLiveSettingVm *vm_;
    class SettingSections *sections_ = nullptr;
    SettingSegments *orientation_ = nullptr;
    SettingSegments *align_ = nullptr;
    SettingSlider *speed_ = nullptr;
    QLabel *speedValue_ = nullptr;
    FontChoiceRow *fonts_ = nullptr;
    SettingSlider *fontSize_ = nullptr;
    QLabel *fontSizeValue_ = nullptr;
    SettingSlider *opacity_ = nullptr;
    QLabel *opacityValue_ = nullptr;
    ColorChipRow *fontColors_ = nullptr;
    ColorChipRow *backgroundColors_ = nullptr;
    SettingSegments *lineHeight_ = nullptr;
    ToggleSwitch *mirror_ = nullptr;
    QToolButton *rotate_ = nullptr;
};
