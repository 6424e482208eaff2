/*
 * Joins the file card to the view model in both directions. The card's pick, drop and start
 * signals turn into calls, and each changed() redraws the card from the model's present state.
 * Starting waits for the extraction, answers a failure or blank text with a toast, and otherwise
 * hands the text to the edit dialog.
 */
#include "features/doc_script_page/doc_script_view.h"

#include "core/router/app_router.h"
#include "core/utils/toast_layer.h"
#include "features/doc_script_page/doc_script_vm.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "widgets/file_drop_zone_card.h"

#include <QVBoxLayout>

DocScriptView::DocScriptView(DocScriptVm *vm, QWidget *parent)
    : QWidget(parent)
    , vm_(vm)
    , card_(new FileDropZoneCard(FileDropZoneKind::document())) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FileDropZoneCard::toolColumn(
        QStringLiteral("文档提取文字"),
        QStringLiteral("导入 Word、Pdf、Txt 文档，识别文档中的文案"), card_));
    connect(card_, &FileDropZoneCard::pickRequested, vm_, [this] { vm_->pickDocument(); });
    connect(card_, &FileDropZoneCard::fileDropped, vm_, &DocScriptVm::handleDropped);
    connect(card_, &FileDropZoneCard::startRequested, this, &DocScriptView::start);
    connect(vm_, &DocScriptVm::changed, this, &DocScriptView::render);
    connect(vm_, &DocScriptVm::refused, this,
            [](const QString &message) { ToastLayer::instance().showText(message); });
    // No changed() has been emitted yet, so the card's first state is set by hand.
    render();
}

void DocScriptView::render() {
    card_->setState({vm_->path(), {}, vm_->loading(), vm_->path() && !vm_->loading()});
}

void DocScriptView::start() {
    vm_->extract().then(this, [this](const Result<QString> &extracted) {
        if (!extracted.ok()) {
            ToastLayer::instance().showText(extracted.error());
            return;
        }
        // Besides a document without words, this catches the empty string that extract() yields at
        // once when no file is chosen or an extraction is already running.
        if (extracted.value().trimmed().isEmpty()) {
            ToastLayer::instance().showText(QStringLiteral("未识别到内容"));
            return;
        }
        WordItem script;
        script.title =
            vm_->path() ? FileDropZoneKind::fileNameOf(*vm_->path()) : QStringLiteral("文档识别");
        script.content = extracted.value();
        EditWordArgs args;
        args.documentItem = script;
        // The dialog's result is not looked at: the script list opens whatever came of the edit.
        PageEditWord::show(this, args).then(this, [](const Result<std::optional<bool>> &) {
            appRouter().go(QStringLiteral("/phrases"));
        });
    });
}
