#pragma once

#include <windows.h>

#include <string>

// A top-level window of the host's own class, created hidden and scaled for the monitor's
// DPI, whose caption follows the system's light or dark theme. It keeps one child window
// filling its client area and, when asked to, ends the message loop when it is destroyed.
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

    // Origin and size in logical pixels.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);
    void Destroy();
    // Returns whether the window was visible before.
    bool ShowNormal();
    void SetQuitWhenClosed(bool quitWhenClosed);
    RECT ClientArea() const;
    void AttachChild(HWND child);

    static LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool AfterCreate();
    virtual void BeforeDestroy();

private:
    void OnDestroy();

    HWND window_ = nullptr;
    HWND child_ = nullptr;
    bool quitWhenClosed_ = false;
};

// The fixed class name of the host's main window: registration, creation, unregistration
// and the second instance's lookup all use it.
inline constexpr wchar_t kHostWindowClassName[] = L"NORVA_DESK_HOST_WINDOW";

// The caption attributes for the system theme: dark mode on or off and the caption text
// colour. False when the theme value cannot be read.
struct ThemeAttributes {
    BOOL darkMode;
    COLORREF captionColor;
};
bool ReadSystemTheme(ThemeAttributes *attributes);

void ApplySystemTheme(HWND window);
