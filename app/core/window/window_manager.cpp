/*
 * Follows the top-level window that holds the application's view and passes requests and events
 * between that window and the application. An event filter on the view notices when it is
 * reparented, and a second one on the window turns its events into listener calls. Both pointers
 * clear themselves when their widget is destroyed, so requests made without a window do nothing.
 * Options are applied in two steps, some at once and the rest on a later turn of the event loop.
 */
#include "core/window/window_manager.h"

#include "core/utils/log_utils.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

WindowManager &WindowManager::instance() {
    static WindowManager *manager = new WindowManager;
    return *manager;
}

// Passing null detaches from the current view. The old view loses its filter before the new one
// gets it, so a view no longer followed cannot trigger tracking.
void WindowManager::ensureInitialized(QWidget *view) {
    if (view_ == view)
        return;
    if (view_)
        view_->removeEventFilter(this);
    view_ = view;
    if (view_)
        view_->installEventFilter(this);
    track();
}

QWidget *WindowManager::window() const {
    return window_;
}

// Moves the filter to the view's present top-level window. Calling it again with nothing changed
// costs nothing, so it is called wherever the window may have become known.
void WindowManager::track() {
    QWidget *now = view_ ? view_->window() : nullptr;
    if (now == window_)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = now;
    if (window_)
        window_->installEventFilter(this);
}

void WindowManager::waitUntilReadyToShow(const WindowOptions &options,
                                         std::function<void()> callback) {
    // If the view already sits in a window, this finds it now, so that the settings which must
    // precede the native window can still go in.
    track();
    applyBeforeNativeWindow(options);
    // The host attaches the view to its window right after the engine hands it over; by the
    // next turn of the event loop the window is the host's.
    QMetaObject::invokeMethod(
        this,
        [this, options, callback] {
            // The window may have changed since the call, so it is looked up again. If there is
            // still none, the callback is not run.
            track();
            if (!window_) {
                LogUtils::w(QStringLiteral("窗口尚未就绪, 无法设置窗口"));
                return;
            }
            applyOptions(options);
            if (callback)
                callback();
        },
        Qt::QueuedConnection);
}

void WindowManager::applyOptions(const WindowOptions &options) {
    if (!window_)
        return;
    if (options.hiddenTitleBar)
        setFrameless(true);
    Qt::WindowStates state = window_->windowState();
    // The size and position that follow are meant for a normal window, so full screen, maximised
    // and minimised are cleared first.
    state &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
    window_->setWindowState(state);
    if (options.size.isValid())
        setSize(options.size);
    if (options.center)
        center();
    if (options.minimumSize.isValid())
        setMinimumSize(options.minimumSize);
    window_->setAttribute(Qt::WA_TranslucentBackground, options.transparentBackground);
    window_->setWindowFlag(Qt::Tool, options.skipTaskbar);
    setTitle(options.title);
}

// Expects a window: applyOptions checks for one before calling. The early return avoids hiding and
// showing a window whose frame is already as asked.
void WindowManager::setFrameless(bool frameless) {
    if (window_->windowFlags().testFlag(Qt::FramelessWindowHint) == frameless)
        return;
    const bool visible = window_->isVisible();
    window_->setWindowFlag(Qt::FramelessWindowHint, frameless);
    // Changing the flags hides a shown window.
    if (visible)
        window_->show();
}

void WindowManager::show() {
    if (window_)
        window_->show();
}

void WindowManager::focus() {
    if (!window_)
        return;
    window_->raise();
    window_->activateWindow();
}

void WindowManager::minimize() {
    if (window_)
        window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
}

void WindowManager::maximize() {
    // The minimised bit is cleared too, or the window would be marked maximised while staying
    // minimised.
    if (window_)
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) |
                                Qt::WindowMaximized);
}

void WindowManager::unmaximize() {
    if (window_)
        window_->setWindowState(window_->windowState() & ~Qt::WindowMaximized);
}

void WindowManager::restore() {
    // Only the minimised bit goes, so a window that was maximised before comes back maximised.
    if (window_)
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
}

bool WindowManager::isMinimized() const {
    return window_ && window_->isMinimized();
}

bool WindowManager::isMaximized() const {
    return window_ && window_->isMaximized();
}

void WindowManager::setMinimumSize(const QSize &size) {
    if (window_)
        window_->setMinimumSize(size);
}

void WindowManager::setSize(const QSize &size) {
    if (window_)
        window_->resize(size.expandedTo(window_->minimumSize()));
}

void WindowManager::center() {
    if (!window_)
        return;
    QScreen *screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window_->geometry();
    // The available area leaves out taskbars and docks. An 800x600 window in a 1920x1040 area
    // starting at the origin lands at (560, 220).
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
}

void WindowManager::setTitle(const QString &title) {
    if (window_)
        window_->setWindowTitle(title);
}

bool WindowManager::startDragging() {
    // The handle is null until the widget has a native window, and then the answer is false as
    // well.
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

QPoint WindowManager::position() const {
    return window_ ? window_->pos() : QPoint();
}

void WindowManager::setPosition(const QPoint &topLeft) {
    if (window_)
        window_->move(topLeft);
}

void WindowManager::close() {
    if (window_)
        window_->close();
}

// The list holds plain pointers and owns nothing, so a listener must be removed before it is
// destroyed. Adding it twice still gives one call per event.
void WindowManager::addListener(WindowListener *listener) {
    if (!listeners_.contains(listener))
        listeners_.append(listener);
}

void WindowManager::removeListener(WindowListener *listener) {
    listeners_.removeAll(listener);
}

bool WindowManager::hasListener(WindowListener *listener) const {
    return listeners_.contains(listener);
}

void WindowManager::resetForTests() {
    ensureInitialized(nullptr);
    listeners_.clear();
}

void WindowManager::notify(void (WindowListener::*event)()) {
    // A listener may unregister itself while being told.
    const QList<WindowListener *> listeners = listeners_;
    // The loop walks the copy but checks the live list: a listener removed by an earlier one is
    // skipped, and one added during the round waits for the next event.
    for (WindowListener *listener : listeners)
        if (listeners_.contains(listener))
            (listener->*event)();
}

// The two bits are compared separately, so one change can send two calls, the minimise or restore
// one first. A maximised window coming back from minimised sends only the restore, since its
// maximised bit is set before and after.
void WindowManager::windowStateChanged(Qt::WindowStates old, Qt::WindowStates now) {
    if (old.testFlag(Qt::WindowMinimized) && !now.testFlag(Qt::WindowMinimized))
        notify(&WindowListener::onWindowRestore);
    else if (!old.testFlag(Qt::WindowMinimized) && now.testFlag(Qt::WindowMinimized))
        notify(&WindowListener::onWindowMinimize);
    if (!old.testFlag(Qt::WindowMaximized) && now.testFlag(Qt::WindowMaximized))
        notify(&WindowListener::onWindowMaximize);
    else if (old.testFlag(Qt::WindowMaximized) && !now.testFlag(Qt::WindowMaximized))
        notify(&WindowListener::onWindowUnmaximize);
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event) {
    if (watched == view_ && event->type() == QEvent::ParentChange)
        track();
    if (watched == window_ && window_) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            // The event carries only the old state; Qt has already updated the window by then, so
            // the new one is read from it.
            windowStateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState(),
                               window_->windowState());
            break;
        case QEvent::Resize: {
            const auto *resize = static_cast<QResizeEvent *>(event);
            // The filter runs before the window handles the resize, so the reserve is made before
            // the repaint at the new size.
            backingStoreReserve_.resized(window_, resize->oldSize(), resize->size());
            notify(&WindowListener::onWindowResize);
            break;
        }
        case QEvent::WindowActivate:
            notify(&WindowListener::onWindowFocus);
            break;
        case QEvent::WindowDeactivate:
            notify(&WindowListener::onWindowBlur);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
