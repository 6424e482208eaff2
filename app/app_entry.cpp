/*
 * Creates the named root widget under the host's parent, hands it to AppMain::main and returns it.
 */
#include "app_entry.h"

#include "main/app_main.h"

#include <QWidget>

QWidget *createAppRootView(const AppLaunch &launch, QWidget *viewParent) {
    Q_UNUSED(launch); // the application reads no arguments
    auto *root = new QWidget(viewParent);
    root->setObjectName(QStringLiteral("appRootView"));
    AppMain::main(root);
    return root;
}
