/*
 * Creates and runs a native top-level window on behalf of a C++ object, with the window class
 * registered on first use. Create() hands the object's pointer to CreateWindowExW,
 * HostWindowProc() stores it in the window during WM_NCCREATE, and later messages use it to reach
 * the virtual HandleMessage(). Destruction can start in Destroy() or with the system, and both
 * meet in WM_DESTROY. A shared count of live objects decides when the window class is
 * unregistered.
 */
#include "win32_window.h"

#include "norva_engine.h"
#include "resource.h"

#include <dwmapi.h>

namespace {
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr DWORD kDwmCaptionColor = 36;

int liveWindowCount = 0;

class WindowClassRegistration {
public:
    static WindowClassRegistration &instance() {
        // Allocated once and never deleted, so it stays usable for windows torn down late in the
        // program's exit.
        static WindowClassRegistration *registration = new WindowClassRegistration;
        return *registration;
    }

    void ensureRegistered() {
        if (registered_)
            return;
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = Win32Window::HostWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kHostWindowClassName;
        RegisterClassW(&windowClass);
        registered_ = true;
    }

    void unregister() {
        UnregisterClassW(kHostWindowClassName, nullptr);
        registered_ = false;
    }

private:
    bool registered_ = false;
};

// The function is looked up at run time because some Windows versions lack it; the program then
// starts without it. FreeLibrary only gives back the reference that LoadLibraryW added.
void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingProc = BOOL(WINAPI *)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScalingProc>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}
} // namespace

Win32Window::Win32Window() {
    ++liveWindowCount;
}

Win32Window::~Win32Window() {
    // Lowered before Destroy(), so that the last object finds the count at 0 and unregisters the
    // class.
    --liveWindowCount;
    Destroy();
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size) {
    Destroy();
    WindowClassRegistration::instance().ensureRegistered();
    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    // The monitor is chosen with the unscaled origin, because the scale is known only once the
    // monitor is. At 144 DPI the scale is 1.5: x 10 becomes 15 and a width of 1280 becomes 1920.
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = NorvaDesktopGetDpiForMonitor(monitor) / 96.0;
    // Without WS_VISIBLE the window starts hidden. HostWindowProc() already runs inside this call
    // and sets window_, so the handle needs no storing afterwards.
    HWND window =
        CreateWindowExW(0, kHostWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                        static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
                        static_cast<int>(size.width * scale), static_cast<int>(size.height * scale),
                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    return AfterCreate();
}

void Win32Window::Destroy() {
    // DestroyWindow sends WM_DESTROY before it returns, and that handler calls BeforeDestroy()
    // again. An override must therefore accept a second call.
    BeforeDestroy();
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (liveWindowCount == 0)
        WindowClassRegistration::instance().unregister();
}

bool Win32Window::ShowNormal() {
    return ShowWindow(window_, SW_SHOWNORMAL) != 0;
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed) {
    quitWhenClosed_ = quitWhenClosed;
}

RECT Win32Window::ClientArea() const {
    RECT area{};
    GetClientRect(window_, &area);
    return area;
}

void Win32Window::AttachChild(HWND child) {
    child_ = child;
    SetParent(child, window_);
    const RECT area = ClientArea();
    MoveWindow(child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(child);
}

LRESULT CALLBACK Win32Window::HostWindowProc(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
    // The first point at which the creation parameter is available. Messages that arrive earlier
    // find no owner and go to the default procedure.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *owner = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        enableNonClientDpiScaling(window);
        owner->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto *owner = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner)
        return owner->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // Cleared before OnDestroy(), so that teardown code does not use a handle that is on its
        // way out.
        window_ = nullptr;
        OnDestroy();
        if (quitWhenClosed_)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // The system suggests a rectangle already scaled for the new DPI. Taking it resizes the
        // window, and the WM_SIZE that follows refits the child.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (child_) {
            const RECT area = ClientArea();
            MoveWindow(child_, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (child_)
            SetFocus(child_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        // Reads the theme again, so the caption follows a change made while the window is open.
        ApplySystemTheme(window);
        return 0;
    default:
        return DefWindowProcW(window_, message, wparam, lparam);
    }
}

void Win32Window::OnDestroy() {
    BeforeDestroy();
    if (liveWindowCount == 0)
        WindowClassRegistration::instance().unregister();
}

bool Win32Window::AfterCreate() {
    return true;
}

void Win32Window::BeforeDestroy() {}

bool ReadSystemTheme(ThemeAttributes *attributes) {
    DWORD lightTheme = 0;
    DWORD size = sizeof lightTheme;
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    // On failure the output is left untouched and ApplySystemTheme() leaves the caption as it is.
    if (status != ERROR_SUCCESS)
        return false;
    // The value 0 means that apps do not use the light theme. Dark then pairs with white caption
    // text, and light with black.
    const bool dark = lightTheme == 0;
    attributes->darkMode = dark ? TRUE : FALSE;
    attributes->captionColor = dark ? 0x00FFFFFF : 0x00000000;
    return true;
}

void ApplySystemTheme(HWND window) {
    ThemeAttributes attributes{};
    if (!ReadSystemTheme(&attributes))
        return;
    DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &attributes.darkMode,
                          sizeof attributes.darkMode);
    DwmSetWindowAttribute(window, kDwmCaptionColor, &attributes.captionColor,
                          sizeof attributes.captionColor);
}
