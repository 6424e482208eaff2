/*
 * Holds the guide line's colour, position and opacity, with both slider values kept as whole
 * numbers.
 */
#include "features/setting_page/page_live_setting_line_vm.h"

#include <QSize>

#include <algorithm>
#include <cmath>

// A 1280 by 720 window gives 310, a 1280 by 600 one 210, as the shorter side must exceed 600.
double PageLiveSettingLineVm::positionMax(const QSize &window) {
    return std::min(window.width(), window.height()) > 600 ? 310 : 210;
}

void PageLiveSettingLineVm::chooseColor(int index) {
    if (values_.sublineColorValueChoice == index)
        return;
    values_.sublineColorValueChoice = index;
    emit changed();
    store(QStringLiteral("sublineColorValueChoice"), index);
}

void PageLiveSettingLineVm::adopt(const ModelLiveConfig &config) {
    const LiveLineSettings before = values_;
    values_ = {config.sublineColorValueChoice, config.sublinePositionValue,
               config.sublineOpacityValue};
    // A reload during a drag must not replace the value under the user's hand.
    if (dragging() == SlideType::subline_position)
        values_.sublinePositionValue = before.sublinePositionValue;
    if (dragging() == SlideType::opacity)
        values_.sublineOpacityValue = before.sublineOpacityValue;
}

std::pair<QString, QJsonValue> PageLiveSettingLineVm::setSlider(SlideType slider, double value) {
    // Steps can be fractional: 160 divisions from 50 to 310 are 1.625 each, so 51.625 becomes 51.
    const qint64 whole = qint64(std::trunc(value));
    switch (slider) {
    case SlideType::subline_position:
        values_.sublinePositionValue = whole;
        return {QStringLiteral("sublinePositionValue"), whole};
    case SlideType::opacity:
        values_.sublineOpacityValue = whole;
        return {QStringLiteral("sublineOpacityValue"), whole};
    case SlideType::speed:
    case SlideType::font_size:
        break;
    }
    // The empty key tells endSlider() to store nothing.
    return {};
}
