/*
 * Shows the inner screens under a top bar whose sign-in button follows the stored token. render()
 * reads the token anew each time and is called after a sign-in, after each navigation and once a
 * second by a timer, so no sign-in state is kept in the frame.
 */
#include "main/interim_shell_frame.h"

#include "core/router/app_router.h"
#include "core/utils/clock.h"
#include "core/utils/system_ability.h"
#include "features/login_page/login_dialog.h"
#include "features/login_page/login_page_pieces.h"
#include "main/app_state_objects.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A missing token and an empty one both count as signed out.
bool signedIn() {
    const std::optional<QString> token =
        SystemAbility::getLocalStorage<QString>(QStringLiteral("token"));
    return token && !token->isEmpty();
}
} // namespace

InterimShellFrame::InterimShellFrame(Navigator *inner, QWidget *parent)
    : QWidget(parent)
    , signIn_(new QPushButton(QStringLiteral("登录"), this)) {
    setObjectName(QStringLiteral("shellFrame"));
    // A plain widget does not paint its palette background unless this is set, so the white colour
    // below depends on it.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 8);
    bar->addStretch();
    signIn_->setObjectName(QStringLiteral("shellSignIn"));
    bar->addWidget(signIn_);
    layout->addLayout(bar);
    // The stretch factor gives the inner screens all the height that the bar leaves over.
    layout->addWidget(inner, 1);
    connect(signIn_, &QPushButton::clicked, this, [this] {
        // After a sign-in the button is updated at once, and the user's data is fetched in the
        // background.
        LoginDialog::open(this, [this] {
            render();
            AppStateObjects::startUserAssign(this);
        });
    });
    connect(&appRouter(), &AppRouter::navigated, this, &InterimShellFrame::render);
    // The sign-out flows change the stored token without telling anyone; until the user
    // provider reports it, the frame looks again every second.
    auto *recheck = new ClockTimer(this);
    recheck->setInterval(1000);
    connect(recheck, &ClockTimer::timeout, this, &InterimShellFrame::render);
    recheck->start();
    render();
}

void InterimShellFrame::render() {
    signIn_->setVisible(!signedIn());
}

void InterimShellFrame::mousePressEvent(QMouseEvent *event) {
    // Presses in the top 48 pixels move the window. Those on the button do not, because the button
    // accepts them before they reach the frame.
    if (event->button() == Qt::LeftButton && event->position().y() < 48)
        WindowDragArea::startMove(this);
    QWidget::mousePressEvent(event);
}
