/*
 * Builds the prompter text settings panel and ties its controls to the view model in both
 * directions. A control's signal calls a method of the view model, which updates its working copy
 * and emits changed(); render() then copies the working copy back into the controls. Values loaded
 * from storage come back the same way. Some sections are built only for certain origins, and the
 * pointers of those left out stay null.
 */
#include "features/setting_page/page_live_setting.h"

#include "core/constants/app_colors.h"
#include "features/setting_page/panel_icons.h"
#include "features/setting_page/setting_chips.h"
#include "features/setting_page/setting_sections.h"
#include "features/setting_page/setting_segments.h"
#include "provider/provider_scope.h"
#include "provider/remote_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "provider/user_info_provider.h"
#include "widgets/setting_slider.h"
#include "widgets/toggle_switch.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The position in each list is the segment's index in build(), so both must keep the same order:
// choosing orientation segment 1 stores "vertical", and render() finds segment 1 again from that
// string.
const QStringList kOrientations{QStringLiteral("horizontal_left"), QStringLiteral("vertical"),
                                QStringLiteral("horizontal_right")};
const QStringList kAligns{QStringLiteral("left"), QStringLiteral("center"),
                          QStringLiteral("right")};
// One list gives the segments' labels, the values stored and the lookup in render(), so a new
// height needs adding only here.
const QList<double> kLineHeights{1.4, 1.5, 1.6, 1.7, 1.8};

int indexOfLineHeight(double value) {
    for (int i = 0; i < kLineHeights.size(); ++i)
        if (std::abs(kLineHeights[i] - value) < 1e-9)
            return i;
    return -1;
}

SettingSlider *slider(double minimum, double maximum, int divisions, const QString &name) {
    auto *control = new SettingSlider(minimum, maximum, divisions);
    control->setObjectName(name);
    return control;
}
} // namespace

PageLiveSetting::PageLiveSetting(FromViewType origin, QWidget *parent)
    : QWidget(parent) {
    const std::optional<ModelUserInfo> &user = ProviderScope::lookup<UserInfoProvider>(this).user();
    const QString phone = user && user->user ? user->user->phone : QString();
    vm_ = new PageLiveSettingVm(origin, ProviderScope::lookup<TavrinSettingProvider>(this),
                                ProviderScope::lookup<RemoteProvider>(this), phone, this);
    // build() reads the origin from vm_ and connects to it, so the view model comes first.
    // render() then shows the defaults, and start() comes last, when changed() already reaches
    // render().
    build();
    connect(vm_, &LiveSettingPanelVm::changed, this, &PageLiveSetting::render);
    render();
    vm_->start();
}

void PageLiveSetting::build() {
    sections_ = new SettingSections(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sections_);
    const FromViewType origin = vm_->origin();

    // For other origins orientation_ stays null, so render() has to test it.
    if (setsPhoneWindow(origin)) {
        orientation_ = new SettingSegments(
            {{QStringLiteral("横屏")}, {QStringLiteral("竖屏")}, {QStringLiteral("方屏")}});
        orientation_->setObjectName(QStringLiteral("screenOrientation"));
        connect(orientation_, &SettingSegments::chosen, vm_,
                [this](int i) { vm_->chooseScreenOrientation(kOrientations.value(i)); });
        sections_->addSection(QStringLiteral("悬浮窗形状(仅IOS,鸿蒙支持)"), orientation_);
    }

    align_ = new SettingSegments({{{}, SegmentIcon::alignLeft},
                                  {{}, SegmentIcon::alignCenter},
                                  {{}, SegmentIcon::alignRight}});
    align_->setObjectName(QStringLiteral("alignType"));
    connect(align_, &SettingSegments::chosen, vm_,
            [this](int i) { vm_->chooseAlignType(kAligns.value(i)); });
    sections_->addSection(QStringLiteral("对齐方式"), align_);

    speed_ = slider(PageLiveSettingVm::speedMin, PageLiveSettingVm::speedMax,
                    PageLiveSettingVm::speedDivisions, QStringLiteral("speedValue"));
    speedValue_ = SettingSections::valueLabel();
    sections_->addSection(QStringLiteral("滚动语速（越大越快）"), speed_, speedValue_);

    fonts_ = new FontChoiceRow;
    fonts_->setObjectName(QStringLiteral("fontFamilyValueChoice"));
    connect(fonts_, &FontChoiceRow::chosen, vm_, &PageLiveSettingVm::chooseFontFamily);
    sections_->addSection(QStringLiteral("字体"), fonts_);

    fontSize_ = slider(PageLiveSettingVm::fontSizeMin, PageLiveSettingVm::fontSizeMax,
                       PageLiveSettingVm::fontSizeDivisions, QStringLiteral("fontSizeValue"));
    fontSizeValue_ = SettingSections::valueLabel();
    sections_->addSection(QStringLiteral("字号"), fontSize_, fontSizeValue_);

    // This condition isn't the one used for window shape and rotation, so opacity_ needs its own
    // null test in render() and in the slider loop below.
    if (isRemoteOrigin(origin)) {
        opacity_ = slider(PageLiveSettingVm::opacityMin, PageLiveSettingVm::opacityMax,
                          PageLiveSettingVm::opacityDivisions, QStringLiteral("opacityValue"));
        opacityValue_ = SettingSections::valueLabel();
        sections_->addSection(QStringLiteral("悬浮窗透明度(越小越透明,仅安卓)"), opacity_,
                              opacityValue_);
    }

    // The view model stores the chip's index, not a colour, so reordering this palette would
    // change how saved settings look.
    fontColors_ = new ColorChipRow(AppColors::colorsFont());
    fontColors_->setObjectName(QStringLiteral("fontColorValueChoice"));
    connect(fontColors_, &ColorChipRow::chosen, vm_, &PageLiveSettingVm::chooseFontColor);
    sections_->addSection(QStringLiteral("台词颜色"), fontColors_);

    backgroundColors_ = new ColorChipRow(AppColors::colorsBackground());
    backgroundColors_->setObjectName(QStringLiteral("backgroundColorValueChoice"));
    connect(backgroundColors_, &ColorChipRow::chosen, vm_,
            &PageLiveSettingVm::chooseBackgroundColor);
    sections_->addSection(QStringLiteral("背景颜色"), backgroundColors_);

    QList<SettingSegments::Segment> heights;
    for (double value : kLineHeights)
        heights.append({QString::number(value, 'f', 1)});
    lineHeight_ = new SettingSegments(heights);
    lineHeight_->setObjectName(QStringLiteral("lineHeightValue"));
    connect(lineHeight_, &SettingSegments::chosen, vm_,
            [this](int i) { vm_->chooseLineHeight(kLineHeights.value(i)); });
    sections_->addSection(QStringLiteral("行间距"), lineHeight_);

    mirror_ = new ToggleSwitch;
    mirror_->setObjectName(QStringLiteral("isMirror"));
    connect(mirror_, &ToggleSwitch::toggled, vm_, &PageLiveSettingVm::setMirror);
    sections_->addRowSection(QStringLiteral("镜像模式（水平镜像）"), mirror_);

    // The button only steps the stored rotation on; render() has nothing to set on it.
    if (setsPhoneWindow(origin)) {
        rotate_ = rotateLeftButton();
        rotate_->setObjectName(QStringLiteral("rotate"));
        connect(rotate_, &QToolButton::clicked, vm_, &PageLiveSettingVm::rotateQuarter);
        sections_->addRowSection(QStringLiteral("旋转90度"), rotate_);
    }

    const std::pair<SettingSlider *, SlideType> sliders[] = {{speed_, SlideType::speed},
                                                             {fontSize_, SlideType::font_size},
                                                             {opacity_, SlideType::opacity}};
    for (const auto &[control, type] : sliders) {
        if (!control)
            continue;
        // moved changes only the working copy and released stores the value, so a drag writes once
        // rather than at each step. The init capture is there because C++17 lambdas can't capture
        // a structured binding by name.
        connect(control, &SettingSlider::moved, vm_,
                [this, type = type](double v) { vm_->dragSlider(type, v); });
        connect(control, &SettingSlider::released, vm_,
                [this, type = type](double v) { vm_->endSlider(type, v); });
    }
}

void PageLiveSetting::render() {
    const LiveTextSettings &v = vm_->values();
    if (orientation_)
        orientation_->setSelected(int(kOrientations.indexOf(v.screenOrientation)));
    align_->setSelected(int(kAligns.indexOf(v.alignType)));
    // While the user drags, the slider keeps its own position and only the label follows, since a
    // value set from here could move the handle under the pointer.
    if (!speed_->isDragging())
        speed_->setValue(v.speedValue);
    // The label rounds, the setting doesn't: a speed of 2.98 shows as 3 and is stored as 2.98.
    speedValue_->setText(QString::number(std::lround(v.speedValue)));
    fonts_->setSelectedKey(v.fontFamilyValueChoice);
    if (!fontSize_->isDragging())
        fontSize_->setValue(v.fontSizeValue);
    fontSizeValue_->setText(QString::number(std::lround(v.fontSizeValue)));
    if (opacity_) {
        // During a drag the working copy can differ from the handle: setSlider() cuts 2.98 to 2,
        // and setting that back would pull the handle.
        if (!opacity_->isDragging())
            opacity_->setValue(double(v.opacityValue));
        opacityValue_->setText(QString::number(v.opacityValue));
    }
    fontColors_->setSelected(int(v.fontColorValueChoice));
    backgroundColors_->setSelected(int(v.backgroundColorValueChoice));
    lineHeight_->setSelected(indexOfLineHeight(v.lineHeightValue));
    // Should this make the switch emit toggled, setMirror() gets the value it already holds and
    // stops there, so there is no loop and no extra store.
    mirror_->setChecked(v.isMirror);
}

QSize PageLiveSetting::sizeHint() const {
    return sections_->sizeHint();
}

Future<int> PageLiveSetting::showDialog(QWidget *context, FromViewType origin) {
    return openPanelDialog(context, new PageLiveSetting(origin), dialogMaxWidth,
                           dialogMaxHeightShare);
}
