/*
 * Creates the view model as a child object, fills the page with the view over it, then starts
 * loading page 1.
 */
#include "features/recover_page/recover_page.h"

#include "features/recover_page/recover_view.h"
#include "features/recover_page/recover_vm.h"

#include <QVBoxLayout>

RecoverPage::RecoverPage(QWidget *parent)
    : QWidget(parent)
    , vm_(new RecoverVm(this)) {
    setObjectName(QStringLiteral("recoverPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RecoverView(vm_));
    vm_->refresh();
}
