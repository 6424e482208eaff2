/*
 * Builds the page from a model and a view that works on it, both children of the page; vm_ must
 * stay declared before view_.
 */
#include "features/video_script_page/video_script_page.h"

#include "features/video_script_page/video_script_view.h"
#include "features/video_script_page/video_script_vm.h"

#include <QVBoxLayout>

VideoScriptPage::VideoScriptPage(QWidget *parent)
    : QWidget(parent)
    , vm_(new VideoScriptVm(this))
    , view_(new VideoScriptView(vm_, this)) {
    setObjectName(QStringLiteral("videoScriptPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}
