// The board frame's window operations: stacking, full screen, size and dragging.
#include "core/window/window_manager.h"

#include "core/utils/log_utils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void WindowManager::applyBeforeNativeWindow(const WindowOptions &options) {
    if (!window_ || !options.transparentBackground)
        return;
    if (window_->testAttribute(Qt::WA_WState_Created)) {
        // Too late for the visual: the window stays opaque where nothing is drawn.
        if (!window_->testAttribute(Qt::WA_TranslucentBackground))
            LogUtils::w(QStringLiteral("窗口已创建, 背景无法透明"));
        return;
    }
    window_->setAttribute(Qt::WA_TranslucentBackground, true);
}

QSize WindowManager::getSize() const {
    return window_ ? window_->size() : QSize();
}

bool WindowManager::setAlwaysOnTop(bool onTop) {
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle)
        return false;
    // On the handle: changing the widget's flags would hide and re-create the window.
    handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
    return true;
}

bool WindowManager::isAlwaysOnTop() const {
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    return handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
}

bool WindowManager::isFullScreen() const {
    return window_ && window_->windowState().testFlag(Qt::WindowFullScreen);
}

bool WindowManager::setFullScreen(bool fullScreen) {
    if (!window_)
        return false;
    Qt::WindowStates state = window_->windowState() & ~Qt::WindowMinimized;
    state.setFlag(Qt::WindowFullScreen, fullScreen);
    window_->setWindowState(state);
    return true;
}

void WindowManager::setTitleBarStyle(bool hidden, bool windowButtonsVisible) {
    Q_UNUSED(hidden);
    Q_UNUSED(windowButtonsVisible);
}

QRect WindowManager::availableScreenArea() const {
    QScreen *screen =
        window_ && window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
