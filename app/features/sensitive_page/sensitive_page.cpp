/*
 * Owns the view model as a child object and fills itself, without margins, with the view that
 * draws it.
 */
#include "features/sensitive_page/sensitive_page.h"

#include "features/sensitive_page/sensitive_view.h"
#include "features/sensitive_page/sensitive_vm.h"

#include <QVBoxLayout>

SensitivePage::SensitivePage(QWidget *parent)
    : QWidget(parent)
    , vm_(new SensitiveVm(this)) {
    setObjectName(QStringLiteral("sensitivePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SensitiveView(vm_));
}
