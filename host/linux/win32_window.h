#pragma once

// The host's top-level window on Linux: the same role and steps as its Windows counterpart,
// over Qt. The window is a QWidget; its "messages" are the QEvents it receives.
#include <QRect>
#include <QString>

class QEvent;
class QWidget;

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Origin and size in logical pixels, scaled by the DPI of the screen nearest the origin.
    bool Create(const QString &title, const Point &origin, const Size &size);
    void Destroy();
    // Returns whether the window was visible before.
    bool ShowNormal();
    void SetQuitWhenClosed(bool quitWhenClosed);
    QRect ClientArea() const;
    void AttachChild(QWidget *child);

    // Where the window's events arrive; the result is the event handler's result.
    static bool HostWindowProc(QWidget *window, QEvent *event);

protected:
    // Falls back to the toolkit's own handling for every event it does not finish itself.
    virtual bool HandleMessage(QWidget *window, QEvent *event);
    virtual bool AfterCreate();
    virtual void BeforeDestroy();

private:
    void OnDestroyed();

    QWidget *window_ = nullptr;
    QWidget *child_ = nullptr;
    bool quitWhenClosed_ = false;
};

// The fixed name of the host's main window, by which the running instance finds it.
inline constexpr char kHostWindowClassName[] = "NORVA_DESK_HOST_WINDOW";

void ApplySystemTheme(QWidget *window);
