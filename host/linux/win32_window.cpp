/*
 * Wraps a Qt top-level widget in a window object whose subclasses hook into creation, events and
 * teardown. Create() builds the hidden widget, themes it and ends in AfterCreate(), where a
 * subclass can attach its child. Events travel from the widget through HostWindowProc() to the
 * virtual HandleMessage() for as long as the widget has an owner. Teardown has two paths,
 * Destroy() for callers and OnDestroyed() for a close event, and both cut the owner link before
 * the widget goes.
 */
#include "win32_window.h"

#include "engine_library.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <climits>

namespace {
int liveWindowCount = 0;

// Receives the window's events and hands them to its owner.
class HostTopLevel : public QWidget {
public:
    explicit HostTopLevel(Win32Window *owner)
        : owner_(owner) {}
    Win32Window *owner() const { return owner_; }
    // Once released, the widget handles late events itself and no longer reaches an owner that may
    // be gone.
    void release() { owner_ = nullptr; }
    // The toolkit's own handling, which the window falls back to.
    bool defaultEvent(QEvent *event) { return QWidget::event(event); }

protected:
    bool event(QEvent *event) override { return Win32Window::HostWindowProc(this, event); }

private:
    Win32Window *owner_;
};

// Picks the screen with the smallest squared distance to the point, which is 0 inside a screen.
// For a 1920 by 1080 screen at the origin, right() is 1919, so the point (2000, 500) gives dx 81,
// dy 0 and 6561. A tie keeps the earlier screen; with no screens the result is null.
QScreen *screenNearest(const QPoint &point) {
    QScreen *nearest = QGuiApplication::primaryScreen();
    qint64 best = LLONG_MAX;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const qint64 dx = qMax(0, qMax(area.left() - point.x(), point.x() - area.right()));
        const qint64 dy = qMax(0, qMax(area.top() - point.y(), point.y() - area.bottom()));
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}
} // namespace

Win32Window::Win32Window() {
    ++liveWindowCount;
}

Win32Window::~Win32Window() {
    --liveWindowCount;
    Destroy();
}

bool Win32Window::Create(const QString &title, const Point &origin, const Size &size) {
    Destroy();
    QScreen *screen = screenNearest(QPoint(origin.x, origin.y));
    const double scale = EngineLibrary::api().desktopGetDpiForMonitor(screen) / 96.0;
    // The scaled rectangle is in device pixels; Qt places widgets in its own logical pixels.
    const double pixelRatio = screen ? screen->devicePixelRatio() : 1.0;
    // At 144 DPI the scale is 1.5, so x 10 becomes 15 and width 1280 becomes 1920. With a pixel
    // ratio of 1.5, Qt then gets 10 and 1280 again; with a ratio of 1 it gets 15 and 1920.
    const QRect devicePixels(static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
                             static_cast<int>(size.width * scale),
                             static_cast<int>(size.height * scale));
    auto *window = new HostTopLevel(this);
    window->setObjectName(QString::fromLatin1(kHostWindowClassName));
    window->setWindowTitle(title);
    window->setGeometry(
        qRound(devicePixels.x() / pixelRatio), qRound(devicePixels.y() / pixelRatio),
        qRound(devicePixels.width() / pixelRatio), qRound(devicePixels.height() / pixelRatio));
    window_ = window;
    // X11 picks a window's visual when it creates the native window, which the theme below
    // does at once: only a window translucent from the start can show a see-through board.
    window_->setAttribute(Qt::WA_TranslucentBackground);
    ApplySystemTheme(window_);
    return AfterCreate();
}

void Win32Window::Destroy() {
    // Runs while the widget still exists, and also when there is none. Called from the base
    // destructor it reaches only the base version, so a subclass must release its own things in
    // its own destructor.
    BeforeDestroy();
    if (window_) {
        auto *window = static_cast<HostTopLevel *>(window_);
        window_ = nullptr;
        child_ = nullptr;
        window->release();
        delete window;
    }
}

bool Win32Window::ShowNormal() {
    const bool wasVisible = window_ && window_->isVisible();
    if (window_)
        window_->showNormal();
    return wasVisible;
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed) {
    quitWhenClosed_ = quitWhenClosed;
}

QRect Win32Window::ClientArea() const {
    return window_ ? window_->rect() : QRect();
}

void Win32Window::AttachChild(QWidget *child) {
    child_ = child;
    // The window now owns the child and deletes it with itself. Reparenting hides a widget, hence
    // the show() below.
    child->setParent(window_);
    child->setGeometry(ClientArea());
    child->show();
    child->setFocus();
}

bool Win32Window::HostWindowProc(QWidget *window, QEvent *event) {
    auto *topLevel = static_cast<HostTopLevel *>(window);
    Win32Window *owner = topLevel->owner();
    return owner ? owner->HandleMessage(window, event) : topLevel->defaultEvent(event);
}

bool Win32Window::HandleMessage(QWidget *window, QEvent *event) {
    auto *topLevel = static_cast<HostTopLevel *>(window);
    switch (event->type()) {
    case QEvent::Close:
        event->accept();
        // The widget is released in here, so nothing may fall through to the code after the
        // switch.
        OnDestroyed();
        return true;
    case QEvent::Resize:
        if (child_)
            child_->setGeometry(window->rect());
        break;
    case QEvent::WindowActivate:
        if (child_)
            child_->setFocus();
        break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
        ApplySystemTheme(window);
        break;
    default:
        break;
    }
    return topLevel->defaultEvent(event);
}

void Win32Window::OnDestroyed() {
    auto *window = static_cast<HostTopLevel *>(window_);
    window_ = nullptr;
    BeforeDestroy();
    child_ = nullptr;
    if (window) {
        window->release();
        window->hide();
        // The widget is still inside its own close event, so it is hidden now and deleted once
        // control is back in the event loop.
        window->deleteLater();
    }
    if (quitWhenClosed_)
        QCoreApplication::quit();
}

bool Win32Window::AfterCreate() {
    return true;
}

void Win32Window::BeforeDestroy() {}
