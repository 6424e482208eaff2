/*
 * Creates the view model as the page's child and fills the page, edge to edge, with a single view
 * that works on that model.
 */
#include "features/doc_script_page/doc_script_page.h"

#include "features/doc_script_page/doc_script_view.h"
#include "features/doc_script_page/doc_script_vm.h"

#include <QVBoxLayout>

DocScriptPage::DocScriptPage(QWidget *parent)
    : QWidget(parent)
    , vm_(new DocScriptVm(this)) {
    setObjectName(QStringLiteral("docScriptPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DocScriptView(vm_));
}
