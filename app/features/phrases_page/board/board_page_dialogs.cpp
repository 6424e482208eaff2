// The board's dialogs: background opacity, text and guide-line settings, script switching.
#include "core/utils/overlay_dialog.h"
#include "features/phrases_page/board/board_opacity_card.h"
#include "features/phrases_page/board/board_page.h"
#include "features/phrases_page/pickers/widget_push_word.h"
#include "features/setting_page/page_live_setting.h"
#include "features/setting_page/page_live_setting_line.h"
#include "widgets/dialog_sheet.h"
#include "widgets/setting_slider.h"

// Dragging previews the opacity through moved(), without storing it; committed() ends the gesture
// and saves.
void BoardPage::openOpacityDialog() {
    auto *card = new BoardOpacityCard(vm_->bgOpacity());
    connect(card, &BoardOpacityCard::moved, vm_, &BoardPageVm::setBgOpacity);
    connect(card, &BoardOpacityCard::committed, vm_, [this](qreal opacity) {
        // Set first because commitBgOpacity() takes no argument and stores the view model's
        // current value.
        vm_->setBgOpacity(opacity);
        vm_->commitBgOpacity();
    });
    DialogSheet::Look look;
    look.background = Qt::black;
    look.maxWidth = BoardOpacityCard::kMaxWidth;
    DialogSheet::dialog(this, card, look)->open();
    // Its keys step the opacity at once.
    card->slider()->setFocus(Qt::OtherFocusReason);
}

void BoardPage::openTextSettingsDialog() {
    // No result is awaited here: the view model reads the config again when the settings provider
    // reports a change.
    PageLiveSetting::showDialog(this, FromViewType::isFromNormalBoard);
}

void BoardPage::openGuideLineSettingsDialog() {
    PageLiveSettingLine::showDialog(this, FromViewType::isFromNormalBoard);
}

void BoardPage::openSwitchDialog() {
    // The view model is both context and capture, so the answer does not touch the page. Closing
    // without a choice yields an empty value, which applySwitchResult() ignores.
    WidgetPushWord::showDialog(this).then(
        vm_, [vm = vm_](const Result<std::optional<PushedWord>> &picked) {
            if (picked.ok())
                vm->applySwitchResult(picked.value());
        });
}
