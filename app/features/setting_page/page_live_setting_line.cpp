/*
 * Shows the guide line's position, opacity and colour as controls that feed the view model, and
 * refreshes them from its working copy at each changed(). The position slider's range also depends
 * on the size of the window the panel sits in. To follow it, the panel installs itself as event
 * filter on that window, moves the filter when the window becomes another one, and refits the
 * range on each resize.
 */
#include "features/setting_page/page_live_setting_line.h"

#include "core/constants/app_colors.h"
#include "features/setting_page/panel_icons.h"
#include "features/setting_page/setting_chips.h"
#include "features/setting_page/setting_sections.h"
#include "provider/provider_scope.h"
#include "provider/remote_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "provider/user_info_provider.h"
#include "widgets/setting_slider.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

PageLiveSettingLine::PageLiveSettingLine(FromViewType origin, QWidget *parent)
    : QWidget(parent) {
    const std::optional<ModelUserInfo> &user = ProviderScope::lookup<UserInfoProvider>(this).user();
    const QString phone = user && user->user ? user->user->phone : QString();
    vm_ = new PageLiveSettingLineVm(origin, ProviderScope::lookup<TavrinSettingProvider>(this),
                                    ProviderScope::lookup<RemoteProvider>(this), phone, this);
    build();
    // Connected before start(), so that the values it loads reach render(); the call in between
    // shows the defaults.
    connect(vm_, &LiveSettingPanelVm::changed, this, &PageLiveSettingLine::render);
    render();
    vm_->start();
}

void PageLiveSettingLine::build() {
    sections_ = new SettingSections(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sections_);

    // QSize() is -1 by -1, so the range begins with the short reach of 210; event() sets the real
    // one once the panel is shown or given a parent.
    position_ = new SettingSlider(PageLiveSettingLineVm::positionMin,
                                  PageLiveSettingLineVm::positionMax(QSize()),
                                  PageLiveSettingLineVm::positionDivisions);
    position_->setObjectName(QStringLiteral("sublinePositionValue"));
    positionValue_ = SettingSections::valueLabel();
    sections_->addSection(QStringLiteral("辅助线距离顶部位置"), position_, positionValue_);

    opacity_ =
        new SettingSlider(PageLiveSettingLineVm::opacityMin, PageLiveSettingLineVm::opacityMax,
                          PageLiveSettingLineVm::opacityDivisions);
    opacity_->setObjectName(QStringLiteral("sublineOpacityValue"));
    opacityValue_ = SettingSections::valueLabel();
    sections_->addSection(QStringLiteral("辅助线透明度(越小越透明)"), opacity_, opacityValue_);

    colors_ = new ColorChipRow(AppColors::colorsFont());
    colors_->setObjectName(QStringLiteral("sublineColorValueChoice"));
    connect(colors_, &ColorChipRow::chosen, vm_, &PageLiveSettingLineVm::chooseColor);
    sections_->addSection(QStringLiteral("辅助线颜色"), colors_);

    // Both sliders exist for every origin, so no null test is needed here.
    const std::pair<SettingSlider *, SlideType> sliders[] = {
        {position_, SlideType::subline_position}, {opacity_, SlideType::opacity}};
    for (const auto &[control, type] : sliders) {
        connect(control, &SettingSlider::moved, vm_,
                [this, type = type](double v) { vm_->dragSlider(type, v); });
        connect(control, &SettingSlider::released, vm_,
                [this, type = type](double v) { vm_->endSlider(type, v); });
    }
}

void PageLiveSettingLine::render() {
    const LiveLineSettings &v = vm_->values();
    // A running drag keeps the handle where the user has it, because the working copy holds the
    // value cut to a whole number.
    if (!position_->isDragging())
        position_->setValue(double(v.sublinePositionValue));
    // The label reads the working copy, not the slider: a stored 300 on a range ending at 210
    // still shows 300.
    positionValue_->setText(QString::number(v.sublinePositionValue));
    if (!opacity_->isDragging())
        opacity_->setValue(double(v.sublineOpacityValue));
    opacityValue_->setText(QString::number(v.sublineOpacityValue));
    colors_->setSelected(int(v.sublineColorValueChoice));
}

void PageLiveSettingLine::fitPositionRange() {
    // The reach follows the program window, wherever the panel sits in it.
    position_->setRange(PageLiveSettingLineVm::positionMin,
                        PageLiveSettingLineVm::positionMax(window()->size()));
}

bool PageLiveSettingLine::event(QEvent *event) {
    // The panel may be built before it has its final window. ParentChange reports its own move to
    // another parent, and Show also covers an ancestor that was moved to another window.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        if (watchedWindow_ != window()) {
            // The old window may be gone by now, in which case the QPointer is null.
            if (watchedWindow_)
                watchedWindow_->removeEventFilter(this);
            watchedWindow_ = window();
            watchedWindow_->installEventFilter(this);
        }
        fitPositionRange();
    }
    return QWidget::event(event);
}

bool PageLiveSettingLine::eventFilter(QObject *watched, QEvent *event) {
    // The window already has its new size when the resize event arrives. The event is only
    // observed and goes on to the window.
    if (watched == watchedWindow_ && event->type() == QEvent::Resize)
        fitPositionRange();
    return QWidget::eventFilter(watched, event);
}

QSize PageLiveSettingLine::sizeHint() const {
    return sections_->sizeHint();
}

Future<int> PageLiveSettingLine::showDialog(QWidget *context, FromViewType origin) {
    return openPanelDialog(context, new PageLiveSettingLine(origin), dialogMaxWidth,
                           dialogMaxHeightShare);
}
