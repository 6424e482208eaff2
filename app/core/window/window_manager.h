#pragma once

#include "core/window/backing_store_reserve.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// What the program asks of its top-level window before showing it.
struct WindowOptions {
    QSize size;
    bool center = false;
    QSize minimumSize;
    bool transparentBackground = false;
    bool hiddenTitleBar = false;
    bool skipTaskbar = false;
    QString title;
};

// Told of the window's state changes; register with WindowManager::addListener.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    // The window came back from the minimised state.
    virtual void onWindowRestore() {}
    virtual void onWindowMinimize() {}
    virtual void onWindowMaximize() {}
    virtual void onWindowUnmaximize() {}
    virtual void onWindowFocus() {}
    virtual void onWindowBlur() {}
    // Every change of the window's size, a drag of its edge included.
    virtual void onWindowResize() {}
};

// The application's handle on the host's top-level window. The host owns that window and puts
// the engine's view into it; the application reaches it only from its view widget, so the
// window is known once the view sits in it (right after the engine starts). Everything that
// changes the window's frame or state goes through here.
class WindowManager : public QObject {
    Q_OBJECT
public:
    static WindowManager &instance();

    // Follows the view: its top-level window is the one managed.
    void ensureInitialized(QWidget *view);
    bool isInitialized() const { return !view_.isNull(); }
    // The top-level window, or null before the view sits in one.
    QWidget *window() const;

    // Runs `callback` after applying the options once the window exists, never synchronously.
    void waitUntilReadyToShow(const WindowOptions &options, std::function<void()> callback);
    void applyOptions(const WindowOptions &options);

    void show();
    void focus();
    void minimize();
    void maximize();
    void unmaximize();
    void restore();
    bool isMinimized() const;
    bool isMaximized() const;
    void setMinimumSize(const QSize &size);
    void setSize(const QSize &size);
    void center();
    void setTitle(const QString &title);
    // Hands a drag to the window system; false when it cannot (no window manager), and the
    // caller moves the window by the mouse's deltas instead.
    bool startDragging();
    QPoint position() const;
    void setPosition(const QPoint &topLeft);
    // Closes the window, which ends the program.
    void close();

    // The board frame: size, stacking, full screen and dragging of the window. The requests go
    // to the window handle; the readers give what the window reports back.
    QSize getSize() const; // invalid without a window
    bool setAlwaysOnTop(bool onTop);
    bool isAlwaysOnTop() const;
    bool isFullScreen() const;
    bool setFullScreen(bool fullScreen);
    // The window is always frameless and draws its own buttons, so there is no title bar to
    // style; kept so that callers state what they want on every platform.
    void setTitleBarStyle(bool hidden, bool windowButtonsVisible);
    // The area of the screen the window is on that windows may use, in logical pixels.
    QRect availableScreenArea() const;

    void addListener(WindowListener *listener);
    void removeListener(WindowListener *listener);
    bool hasListener(WindowListener *listener) const;

    // Forgets the view and the listeners (tests).
    void resetForTests();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowManager() = default;
    void track();
    // Settings that the platform takes only when it creates the native window (the X11 visual
    // with an alpha channel for a see-through window).
    void applyBeforeNativeWindow(const WindowOptions &options);
    void windowStateChanged(Qt::WindowStates old, Qt::WindowStates now);
    void setFrameless(bool frameless);
    void notify(void (WindowListener::*event)());

    QPointer<QWidget> view_;
    QPointer<QWidget> window_;
    QList<WindowListener *> listeners_;
    BackingStoreReserve backingStoreReserve_;
};
