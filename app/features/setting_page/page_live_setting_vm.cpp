/*
 * Turns each choice on the text panel into a change of the working copy, a signal to redraw and
 * the storing of one key. Most choices share one template, while rotation takes the same steps by
 * itself because its new value depends on the old one. Sliders only update the copy and hand their
 * key and value to the base class, which also passes in stored settings to adopt.
 */
#include "features/setting_page/page_live_setting_vm.h"

#include <cmath>

// T is deduced from both the member pointer and the value, so the two types must match exactly;
// this is why the colour setters convert their int index to qint64.
template <typename T>
void PageLiveSettingVm::choose(T LiveTextSettings::*field, const T &value, const QString &key) {
    // Choosing what is already chosen still stores it and sends the record to the phone.
    values_.*field = value;
    emit changed();
    store(key, QJsonValue(value));
}

void PageLiveSettingVm::chooseScreenOrientation(const QString &orientation) {
    choose(&LiveTextSettings::screenOrientation, orientation, QStringLiteral("screenOrientation"));
}

void PageLiveSettingVm::chooseAlignType(const QString &align) {
    choose(&LiveTextSettings::alignType, align, QStringLiteral("alignType"));
}

void PageLiveSettingVm::chooseFontFamily(const QString &familyKey) {
    choose(&LiveTextSettings::fontFamilyValueChoice, familyKey,
           QStringLiteral("fontFamilyValueChoice"));
}

void PageLiveSettingVm::chooseLineHeight(double lineHeight) {
    choose(&LiveTextSettings::lineHeightValue, lineHeight, QStringLiteral("lineHeightValue"));
}

// A colour chip that is chosen already ignores a tap; every other choice is made again.
void PageLiveSettingVm::chooseFontColor(int index) {
    if (values_.fontColorValueChoice == index)
        return;
    choose(&LiveTextSettings::fontColorValueChoice, qint64(index),
           QStringLiteral("fontColorValueChoice"));
}

void PageLiveSettingVm::chooseBackgroundColor(int index) {
    if (values_.backgroundColorValueChoice == index)
        return;
    choose(&LiveTextSettings::backgroundColorValueChoice, qint64(index),
           QStringLiteral("backgroundColorValueChoice"));
}

void PageLiveSettingVm::setMirror(bool mirror) {
    choose(&LiveTextSettings::isMirror, mirror, QStringLiteral("isMirror"));
}

void PageLiveSettingVm::rotateQuarter() {
    // Wraps after the last quarter: 2 becomes 3, and 3 becomes (3 + 1) % 4 = 0.
    values_.rotate = (values_.rotate + 1) % 4;
    emit changed();
    store(QStringLiteral("rotate"), values_.rotate);
}

void PageLiveSettingVm::adopt(const ModelLiveConfig &config) {
    // Kept because the next statement overwrites every field, including one the user may be
    // dragging. If speed is dragged to 40 while a stored 10 arrives, 40 is put back and the other
    // fields take their stored values.
    const LiveTextSettings before = values_;
    // Filled by position, so the order must follow the struct's members; two swapped doubles would
    // still compile.
    values_ = {config.fontColorValueChoice, config.backgroundColorValueChoice,
               config.screenOrientation,    config.alignType,
               config.speedValue,           config.fontSizeValue,
               config.lineHeightValue,      config.isMirror,
               config.opacityValue,         config.rotate,
               config.fontFamilyValueChoice};
    if (dragging() == SlideType::speed)
        values_.speedValue = before.speedValue;
    if (dragging() == SlideType::font_size)
        values_.fontSizeValue = before.fontSizeValue;
    if (dragging() == SlideType::opacity)
        values_.opacityValue = before.opacityValue;
}

std::pair<QString, QJsonValue> PageLiveSettingVm::setSlider(SlideType slider, double value) {
    switch (slider) {
    case SlideType::speed:
        values_.speedValue = value;
        return {QStringLiteral("speedValue"), value};
    case SlideType::font_size:
        values_.fontSizeValue = value;
        return {QStringLiteral("fontSizeValue"), value};
    case SlideType::opacity:
        // The field is a whole number, so 70.9 becomes 70, and the truncated value is also the one
        // returned for storing.
        values_.opacityValue = qint64(std::trunc(value));
        return {QStringLiteral("opacityValue"), values_.opacityValue};
    // Not a setting of this panel: the copy stays unchanged and the result is an empty key with a
    // null value.
    case SlideType::subline_position:
        break;
    }
    return {};
}
