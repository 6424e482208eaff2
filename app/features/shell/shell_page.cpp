/*
 * Puts the frame together and keeps it in step with the inner navigator: a change there makes the
 * sidebar follow the route of the top page. The top bar's first paint starts a second path, which
 * queues one upgrade check and ends in a signal. The page itself remembers only whether that check
 * was scheduled.
 */
#include "features/shell/shell_page.h"

#include "core/router/navigator.h"
#include "features/shell/shell_customer_service_dialog.h"
#include "features/shell/shell_sidebar.h"
#include "features/shell/shell_top_bar.h"
#include "features/shell/shell_vm.h"
#include "features/shell/version_upgrade.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ShellRightPanel::ShellRightPanel(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , topBar_(new ShellTopBar(this)) {
    setObjectName(QStringLiteral("shellRightPanel"));
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(0xF5, 0xF7, 0xFA));
    setPalette(ground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBar_);
    // The stretch gives the child the height the bar leaves; the layout also makes it a child of
    // this panel.
    column->addWidget(child, 1);
}

ShellPage::ShellPage(Navigator *child, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , vm_(new ShellVm(this))
    , sidebar_(new ShellSidebar(this)) {
    setObjectName(QStringLiteral("shellFrame"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    auto *right = new ShellRightPanel(child, this);
    row->addWidget(right, 1);
    connect(child_, &Navigator::changed, this, &ShellPage::followRoute);
    connect(sidebar_, &ShellSidebar::customerServiceRequested, this,
            [this] { showCustomerServiceQrDialog(this); });
    connect(right->topBar(), &ShellTopBar::firstPainted, this, &ShellPage::scheduleVersionCheck);
    // The navigator may already have a page, so the sidebar is set once without waiting for a
    // change.
    followRoute();
}

void ShellPage::followRoute() {
    const std::optional<RouteState> state = child_->topState();
    // An empty stack passes an empty location instead of keeping the last one.
    sidebar_->setCurrentLocation(state ? state->path : QString());
}

void ShellPage::scheduleVersionCheck() {
    if (checkScheduled_)
        return;
    // Set before queuing and never reset, so a repeated signal cannot start a second check.
    checkScheduled_ = true;
    // Queued behind the paint, so the check starts once the frame is on screen.
    QMetaObject::invokeMethod(this, &ShellPage::_checkVersionOnEnter, Qt::QueuedConnection);
}

void ShellPage::_checkVersionOnEnter() {
    // The settings card passes true here for its manual check. The signal goes out whatever the
    // result.
    checkAndPromptVersionUpgrade(this, false).then(this, [this](const Result<bool> &) {
        Q_EMIT versionChecked();
    });
}
