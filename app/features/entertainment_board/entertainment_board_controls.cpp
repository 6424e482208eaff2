// The interaction board's toolbar, window actions and the dialogs opened from them.
#include "core/router/app_router.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "features/entertainment_board/entertainment_board_page.h"
#include "features/entertainment_board/entertainment_board_page_state.h"
#include "features/entertainment_board/voice_search_pills.h"
#include "features/phrases_page/board/board_opacity_card.h"
#include "features/phrases_page/board/board_view_model.h"
#include "features/phrases_page/board/board_window_controls.h"
#include "features/phrases_page/pickers/widget_push_word.h"
#include "features/setting_page/page_live_setting.h"
#include "features/setting_page/page_live_setting_line.h"
#include "widgets/board/board_bottom_bar.h"
#include "widgets/board/board_playback_chips.h"
#include "widgets/dialog_sheet.h"
#include "widgets/setting_slider.h"

#include <QHBoxLayout>
#include <QPointer>

namespace {
const QString kReplay = QStringLiteral("重播");
const QString kSwitch = QStringLiteral("切换台词");
const QString kText = QStringLiteral("文字设置");
const QString kGuideLine = QStringLiteral("辅助线");
const QString kOpacity = QStringLiteral("透明悬浮");
} // namespace

// Creates the chips in the order they are shown and keeps them in chips_ in that same order.
// refreshChips() and the tooltip below rely on play being at index 0 and loop at index 1, so a new
// chip has to be added after these two. The voice pills are part of the row but not of chips_.
void EntertainmentBoardPage::buildToolbar() {
    const auto add = [this](const QString &label, std::function<void()> onTap) {
        auto *action = new BoardBottomBarAction(label, Qt::white, false, std::move(onTap));
        action->setObjectName(QStringLiteral("yuleChip"));
        chips_.append(action);
        return action;
    };
    BoardViewModel &engine = state_->viewModel();
    QList<QWidget *> children;
    // The player's state is read at the moment of the tap, so the chip needs no state of its own.
    children << add(BoardPlaybackChips::playLabel, [&engine] {
        engine.playerState() == PlayerState::playing ? engine.pause() : engine.play();
    });
    children << add(BoardPlaybackChips::loopLabel,
                    [this] { _handleButtonType(ButtonType::circle); });
    children << add(kReplay, [this] { _handleButtonType(ButtonType::reset); });
    children << add(kSwitch, [this] { _handleButtonType(ButtonType::choiceWord); });
    // The voice search pills sit here, after a small gap.
    voicePills_ = new QWidget;
    voicePills_->setObjectName(QStringLiteral("yuleVoicePills"));
    voiceSlot_ = new QHBoxLayout(voicePills_);
    voiceSlot_->setContentsMargins(kVoiceGap, 0, 0, 0);
    voiceSlot_->setSpacing(BoardBottomBarScrollRow::kChipGap);
    voiceSearchPills_ = new VoiceSearchPills(&state_->voiceSearch());
    voiceSlot_->addWidget(voiceSearchPills_);
    children << voicePills_;
    children << add(kText, [this] { _handleButtonType(ButtonType::setting); });
    children << add(kGuideLine, [this] { _openLineSettingsDialog(); });
    children << add(kOpacity, [this] { _openOpacitySheet(); });
    chips_[1]->setToolTip(QStringLiteral("点亮后代表整场直播的滚动完毕后自动重新滚动"));
    DelayedToolTip::install(chips_[1], 400);
    bar_->row()->setChildren(children);
    // Hiding the wrapper takes the gap away together with the pills. This comes after
    // setChildren() because showing a widget that has no parent would open it as a window.
    voicePills_->setVisible(state_->extra().mode != PrompterType::ai_remote);
}

void EntertainmentBoardPage::refreshChips() {
    BoardPlaybackChips::show(*chips_[0], *chips_[1], state_->viewModel());
}

// Serves the toolbar chips and the window's exit button alike; popBack comes from the latter.
void EntertainmentBoardPage::_handleButtonType(ButtonType type) {
    switch (type) {
    case ButtonType::popBack:
        requestExit();
        break;
    case ButtonType::choiceWord:
        // Goes through the same debouncePicker() as the pick button on the empty prompter, so taps
        // on either are limited together.
        state_->debouncePicker([this] { _buildPopupSpeech(); });
        break;
    case ButtonType::setting:
        _openSettingsDialog();
        break;
    case ButtonType::reset:
        state_->reset();
        break;
    case ButtonType::circle:
        state_->toggleLoop();
        // Drawn directly, so the loop chip shows its new state at once.
        refresh();
        break;
    }
}

void EntertainmentBoardPage::_setAlwaysOnTop(bool value) {
    state_->frame()._setAlwaysOnTop(value);
}

void EntertainmentBoardPage::toggleFullScreen() {
    QString error;
    if (!state_->frame().toggleFullScreen(&error))
        ToastLayer::instance().showText(QStringLiteral("全屏失败：") + error);
}

// Asks first, then lets the frame wind up the board and only after that leaves the page. exiting_
// is set on a yes, not when the question opens, so a no leaves the board working and the question
// can be asked again.
void EntertainmentBoardPage::requestExit() {
    if (exiting_)
        return;
    CustomDialogRequest request;
    request.title = QStringLiteral("确定要退出提词吗?");
    request.content = QString();
    QPointer<EntertainmentBoardPage> self(this);
    Tool::customDialog(this, request).then(this, [self](const Result<bool> &confirmed) {
        // The question may stay open for long, so everything is checked again: the page may be
        // gone or hidden by now, or already leaving.
        if (!self || !confirmed.ok() || !confirmed.value() || self->exiting_ || !self->isVisible())
            return;
        // Set before exitBoard(), which finishes later, so another request made in between returns
        // at once.
        self->exiting_ = true;
        self->state_->frame().exitBoard().then(self, [self](const Result<Unit> &) {
            if (!self || !self->isVisible())
                return;
            // With no page beneath this one there is nothing to go back to, and home takes its
            // place.
            if (appRouter().canPop())
                appRouter().pop();
            else
                appRouter().go(QStringLiteral("/home"));
        });
    });
}

// Opens the script picker. The answer is tied to the page state rather than to the page, since
// applying a script needs only the state.
void EntertainmentBoardPage::_buildPopupSpeech() {
    if (!isVisible() || state_->isDisposed())
        return;
    QPointer<EntertainmentBoardPageState> state(state_);
    WidgetPushWord::showDialog(this).then(
        state_, [state](const Result<std::optional<PushedWord>> &picked) {
            // No value means that nothing was chosen, and the current script stays.
            if (!state || !picked.ok() || !picked.value())
                return;
            state->applyPickedScript({picked.value()->id, picked.value()->folderIndex});
        });
}

void EntertainmentBoardPage::_openSettingsDialog() {
    PageLiveSetting::showDialog(this, FromViewType::isFromYuleBoard);
}

void EntertainmentBoardPage::_openLineSettingsDialog() {
    PageLiveSettingLine::showDialog(this, FromViewType::isFromYuleBoard);
}

// While the slider moves, the new opacity only takes effect on the board; commitBgOpacity() is
// left for the moment the slider reports a final value.
void EntertainmentBoardPage::_openOpacitySheet() {
    BoardPageVm *frame = &state_->frame();
    auto *card = new BoardOpacityCard(frame->bgOpacity());
    connect(card, &BoardOpacityCard::moved, frame, &BoardPageVm::setBgOpacity);
    connect(card, &BoardOpacityCard::committed, frame, [frame](qreal opacity) {
        // commitBgOpacity() takes no value, so the final one has to be set first; the last moved()
        // need not have carried it.
        frame->setBgOpacity(opacity);
        frame->commitBgOpacity();
    });
    DialogSheet::Look look;
    look.background = Qt::black;
    look.maxWidth = BoardOpacityCard::kMaxWidth;
    DialogSheet::dialog(this, card, look)->open();
    // Done after open(), when the slider is on screen, so the keyboard works on it from the start.
    card->slider()->setFocus(Qt::OtherFocusReason);
}
