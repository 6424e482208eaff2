/*
 * Connects the picture card to the recognition state and takes a recognised text on to the script
 * editor. Picks and drops go from the card to the view model, whose changed() signal comes back
 * through render(); the start button runs start(), which waits for ocr() and then for the edit
 * dialog.
 */
#include "features/image_ocr_page/image_ocr_view.h"

#include "core/router/app_router.h"
#include "core/utils/toast_layer.h"
#include "features/image_ocr_page/image_ocr_vm.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "widgets/file_drop_zone_card.h"

#include <QVBoxLayout>

ImageOcrView::ImageOcrView(ImageOcrVm *vm, QWidget *parent)
    : QWidget(parent)
    , vm_(vm)
    , card_(new FileDropZoneCard(FileDropZoneKind::image())) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FileDropZoneCard::toolColumn(
        QStringLiteral("图片提取文字"), QStringLiteral("导入图片，识别图片中的文案"), card_));
    connect(card_, &FileDropZoneCard::pickRequested, vm_, [this] { vm_->pickImage(); });
    connect(card_, &FileDropZoneCard::fileDropped, vm_, &ImageOcrVm::handleDropped);
    connect(card_, &FileDropZoneCard::startRequested, this, &ImageOcrView::start);
    connect(vm_, &ImageOcrVm::changed, this, &ImageOcrView::render);
    connect(vm_, &ImageOcrVm::refused, this,
            [](const QString &message) { ToastLayer::instance().showText(message); });
    // Gives the card its first state, since changed() has not been emitted yet.
    render();
}

void ImageOcrView::render() {
    // Starting needs a chosen picture and no recognition under way.
    card_->setState({vm_->path(), vm_->preview(), vm_->loading(), vm_->path() && !vm_->loading()});
}

void ImageOcrView::start() {
    vm_->ocr().then(this, [this](const Result<QString> &recognised) {
        if (!recognised.ok()) {
            ToastLayer::instance().showText(recognised.error());
            return;
        }
        // Catches a picture without text, and also the empty result ocr() yields at once when it
        // has no picture or is already running.
        if (recognised.value().trimmed().isEmpty()) {
            ToastLayer::instance().showText(QStringLiteral("未识别到内容"));
            return;
        }
        WordItem script;
        // The script is titled after the picture's file, with a fixed title as the fallback.
        script.title =
            vm_->path() ? FileDropZoneKind::fileNameOf(*vm_->path()) : QStringLiteral("图片识别");
        script.content = recognised.value();
        EditWordArgs args;
        args.documentItem = script;
        args.documentIsPlainText = true; // recognised text is taken as it reads, never as tags
        // The dialog's result is ignored: the script list opens whether the edit was confirmed,
        // cancelled or failed.
        PageEditWord::show(this, args).then(this, [](const Result<std::optional<bool>> &) {
            appRouter().go(QStringLiteral("/phrases"));
        });
    });
}
