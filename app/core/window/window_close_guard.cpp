/*
 * Holds back a close of the window while a live screen is registered, and lets the last one
 * registered ask the user. A yes releases that screen and closes the window again, so any
 * remaining holder is asked next; a no or a failed answer leaves the list as it was.
 */
#include "core/window/window_close_guard.h"

#include "core/utils/log_utils.h"
#include "core/window/window_manager.h"

WindowCloseGuard &WindowCloseGuard::instance() {
    static WindowCloseGuard *guard = new WindowCloseGuard;
    return *guard;
}

void WindowCloseGuard::hold(QObject *screen, Ask ask) {
    // Holding twice replaces the earlier question and moves the screen to the end, where it is
    // asked first.
    release(screen);
    holders_.append({screen, std::move(ask)});
}

void WindowCloseGuard::release(QObject *screen) {
    holders_.removeIf([screen](const Holder &holder) { return holder.screen == screen; });
}

bool WindowCloseGuard::isHeld() const {
    for (const Holder &holder : holders_)
        if (holder.screen)
            return true;
    return false;
}

void WindowCloseGuard::prune() {
    holders_.removeIf([](const Holder &holder) { return holder.screen.isNull(); });
}

bool WindowCloseGuard::interceptClose() {
    prune();
    if (holders_.isEmpty())
        return false;
    // A question is on show. Should its screen go away meanwhile (its work was saved), the
    // pointer clears and the next request is free to close.
    if (asking_)
        return true;
    const Holder holder = holders_.last();
    LogUtils::i(QStringLiteral("[window] 关闭窗口前询问未保存的内容"));
    asking_ = holder.screen;
    holder.ask().then(this, [this, screen = holder.screen](const Result<bool> &leave) {
        if (asking_ == screen)
            asking_ = nullptr;
        if (!leave.ok() || !leave.value())
            return;
        // The screen may be gone by now; a null pointer here removes the entries of dead screens.
        release(screen);
        WindowManager::instance().close();
    });
    return true;
}
