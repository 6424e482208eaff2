/*
 * Creates the tool's state object as a child of the page and fills the page, without margins, with
 * the view that works on it.
 */
#include "features/image_ocr_page/image_ocr_page.h"

#include "features/image_ocr_page/image_ocr_view.h"
#include "features/image_ocr_page/image_ocr_vm.h"

#include <QVBoxLayout>

ImageOcrPage::ImageOcrPage(QWidget *parent)
    : QWidget(parent)
    , vm_(new ImageOcrVm(this)) {
    setObjectName(QStringLiteral("imageOcrPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ImageOcrView(vm_));
}
