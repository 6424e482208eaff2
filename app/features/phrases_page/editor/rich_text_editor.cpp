/*
 * Stacks the text area over a sideways scrolling toolbar and binds both to the same controller. A
 * new controller and a new preview size both lead to applyScale, which sets the scaled font on the
 * controller's document, so a document that is swapped in takes over the current scale.
 */
#include "features/phrases_page/editor/rich_text_editor.h"

#include "features/phrases_page/editor/editor_font.h"
#include "features/phrases_page/editor/rich_text_area.h"
#include "features/phrases_page/editor/rich_text_controller.h"
#include "features/phrases_page/editor/rich_text_toolbar.h"

#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

RichTextEditor::RichTextEditor(RichTextController *controller, QWidget *parent)
    : QWidget(parent)
    , area_(new RichTextArea(controller, this))
    , toolbar_(new RichTextToolbar) {
    // A plain QWidget subclass does not paint its style sheet background without this.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("richTextEditor"));
    setStyleSheet(QStringLiteral("#richTextEditor, #richTextEditor QTextEdit,"
                                 " #richTextEditor QScrollArea { background: white; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(area_, 1);

    auto *toolbarScroll = new QScrollArea(this);
    toolbarScroll->setFrameShape(QFrame::NoFrame);
    toolbarScroll->setFixedHeight(RichTextToolbar::heightPx);
    toolbarScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolbarScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    toolbarScroll->setWidgetResizable(true);
    toolbarScroll->setWidget(toolbar_);
    // The scroll area resizes the toolbar to its own width; this minimum makes it scroll instead
    // of squeezing the buttons.
    toolbar_->setMinimumWidth(toolbar_->sizeHint().width());
    column->addWidget(toolbarScroll);

    toolbar_->setFocusTarget(area_);
    setController(controller);
}

void RichTextEditor::setController(RichTextController *controller) {
    controller_ = controller;
    area_->setController(controller);
    toolbar_->setController(controller);
    applyScale();
}

// 36 gives 2.0, while 6 would give 0.33 and is raised to 0.5.
double RichTextEditor::previewScaleFor(double size) {
    return std::clamp(size / baseFontPx, 0.5, 3.0);
}

void RichTextEditor::setPreviewFontSize(double size) {
    scale_ = previewScaleFor(size);
    applyScale();
}

void RichTextEditor::setPlaceholderText(const QString &text) {
    area_->setPlaceholderText(text);
}

void RichTextEditor::applyScale() {
    // The pointer is null once the caller has deleted the controller; the scale is kept for the
    // next one.
    if (!controller_)
        return;
    controller_->document()->setDefaultFont(
        editorDisplayFont(area_->font(), int(std::lround(baseFontPx * scale_))));
}
