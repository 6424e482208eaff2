/*
 * Connects the file card to the model and runs the flow from the start button to the script list.
 * Picked and dropped files go straight to the model, whose changed signal redraws the card.
 * Starting goes through the view instead, because the edit dialog needs a widget to open on.
 */
#include "features/video_script_page/video_script_view.h"

#include "core/router/app_router.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "features/video_script_page/video_script_vm.h"
#include "provider/provider_scope.h"
#include "provider/set_provider.h"
#include "widgets/file_drop_zone_card.h"

#include <QVBoxLayout>

VideoScriptView::VideoScriptView(VideoScriptVm *vm, QWidget *parent)
    : QWidget(parent)
    , vm_(vm)
    , uploadAddress_(serverUploadAddress())
    , card_(new FileDropZoneCard(FileDropZoneKind::media())) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        FileDropZoneCard::toolColumn(QStringLiteral("音视频提取文字"),
                                     QStringLiteral("导入音频或视频文件，识别其中的文案"), card_));
    connect(card_, &FileDropZoneCard::pickRequested, vm_, &VideoScriptVm::pickMedia);
    connect(card_, &FileDropZoneCard::fileDropped, vm_, &VideoScriptVm::handleDropped);
    connect(card_, &FileDropZoneCard::startRequested, this, &VideoScriptView::start);
    connect(vm_, &VideoScriptVm::changed, this, &VideoScriptView::render);
    render();
}

void VideoScriptView::render() {
    // The last value is true only with a file chosen and no upload running, the same condition
    // start checks.
    card_->setState({vm_->path(), {}, vm_->loading(), vm_->path() && !vm_->loading()});
}

// Empty when the settings or their config are absent; extract then reports the missing address.
QString VideoScriptView::serverUploadAddress() const {
    const std::optional<ModelSetting> &setting = ProviderScope::lookup<SetProvider>(this).setting();
    return setting && setting->config ? setting->config->voiceAddUrl : QString();
}

// The view is the context of every step: once the screen is gone, no dialog opens.
void VideoScriptView::start() {
    if (!vm_->path() || vm_->loading())
        return;
    // Opened before the server settings arrived (right after start-up): they are read now.
    if (uploadAddress_.isEmpty())
        uploadAddress_ = serverUploadAddress();
    vm_->extract(uploadAddress_).then(this, [this](const Result<QString> &fileNo) {
        // Nothing to add here, as extract has already told the user about a failed upload.
        if (!fileNo.ok() || fileNo.value().isEmpty())
            return;
        EditWordArgs args;
        args.isTransfer = true;
        args.fileNo = fileNo.value();
        // The script list opens after the dialog whatever its result was.
        PageEditWord::show(this, args).then(this, [](const Result<std::optional<bool>> &) {
            appRouter().go(QStringLiteral("/phrases"));
        });
    });
}
