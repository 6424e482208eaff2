#include "app_entry.h"

#include <QWidget>

QWidget *createAppRootView(const AppLaunch &launch, QWidget *viewParent) {
    Q_UNUSED(launch);
    auto *root = new QWidget(viewParent);
    root->setObjectName(QStringLiteral("appRootView"));
    return root;
}
