// A stand-in engine DLL for the Windows host's tests: the embedding interface over a plain
// child window. It appends what the host asks of it to the file in NORVA_TEST_ENGINE_LOG and
// obeys NORVA_TEST_ENGINE_FAIL=engine|view (start without an engine or a view) and
// NORVA_TEST_ENGINE_CLAIM=<message number> (answer that top-level message itself).
#define NORVA_ENGINE_BUILDING
#include "norva_engine.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <cstdio>
#include <string>

namespace {
constexpr UINT kDrawFrame = WM_APP + 1;
// From the test: tell the top-level window that it moved to a monitor of another DPI, with
// the suggested rectangle packed as left, top (wparam) and right, bottom (lparam).
constexpr UINT kSimulateDpiChange = WM_APP + 2;
constexpr wchar_t kViewClassName[] = L"NORVA_TEST_ENGINE_VIEW";

// Unset, empty and too long all give an empty string: a value of 1023 characters still fits with
// its terminator, while for a longer one the call returns the size it needs, which is more than
// 1024.
std::wstring environment(const wchar_t *name) {
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// Opens, appends and closes for each line, so that the test can read along while the host runs and
// a line outlives a host that is killed.
void log(const std::string &line) {
    const std::wstring path = environment(L"NORVA_TEST_ENGINE_LOG");
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Hex keeps an argument on one log line whatever bytes it holds: "a b" becomes 612062. Taking the
// bytes as unsigned keeps values from 80 hex up at two digits, where a negative number would print
// as more.
std::string hex(const std::string &bytes) {
    std::string text;
    char digits[3];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

std::string windowState(HWND view) {
    HWND top = GetAncestor(view, GA_ROOT);
    RECT rect{};
    GetWindowRect(top, &rect);
    char text[128];
    std::snprintf(text, sizeof text, "visible=%d %ld,%ld %ldx%ld", IsWindowVisible(top) ? 1 : 0,
                  rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return text;
}
} // namespace

struct NorvaEngine {
    NorvaFrameCallback callback = nullptr;
    void *userData = nullptr;
};
struct NorvaView {
    HWND window = nullptr;
};
struct NorvaViewController {
    NorvaEngine *engine = nullptr;
    NorvaView view;
};
struct NorvaPluginRegistrar {};

namespace {
// One registrar stands for all plugins, as the tests look at the logged names only.
NorvaPluginRegistrar registrar;

// Records the rectangle the host asks for when it creates its main window, before the system
// fits it to the screen.
LRESULT CALLBACK creationHook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW *create = reinterpret_cast<CBT_CREATEWNDW *>(lparam)->lpcs;
        wchar_t className[64] = L"";
        GetClassNameW(reinterpret_cast<HWND>(wparam), className, 64);
        if (std::wstring(className) == L"NORVA_DESK_HOST_WINDOW")
            log("create " + std::to_string(create->x) + "," + std::to_string(create->y) + " " +
                std::to_string(create->cx) + "x" + std::to_string(create->cy));
    }
    // A nonzero result here would stop the window from being created, so the decision is left to
    // the next hook.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kDrawFrame) {
        auto *engine = reinterpret_cast<NorvaEngine *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        log("frame " + windowState(window));
        if (engine && engine->callback) {
            NorvaFrameCallback callback = engine->callback;
            // Cleared before the call, so the callback fires once and may register another for the
            // next frame without having it wiped.
            engine->callback = nullptr;
            callback(engine->userData);
        }
        // Logged after the callback has returned, so the state in this line shows what the
        // callback did, such as making the window visible.
        log("shown " + windowState(window));
        return 0;
    }
    if (message == kSimulateDpiChange) {
        RECT suggested{LOWORD(wparam), HIWORD(wparam), LOWORD(lparam), HIWORD(lparam)};
        // Sent, not posted: the rectangle lies on this stack and has to stay valid until the host
        // has handled the message.
        SendMessageW(GetAncestor(window, GA_ROOT), WM_DPICHANGED, MAKEWPARAM(144, 144),
                     reinterpret_cast<LPARAM>(&suggested));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND createView(int width, int height, NorvaEngine *engine) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = viewProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kViewClassName;
    RegisterClassW(&windowClass);
    // The view starts under the message-only parent, out of sight, until it is given a real one;
    // its top-level window, and so the text of windowState, depends on that move.
    HWND view = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
    return view;
}
} // namespace

extern "C" {

NorvaEngineRef NorvaEngineCreate(const NorvaEngineProperties *properties) {
    // Fails before it logs, so a run without an engine has no engine line.
    if (environment(L"NORVA_TEST_ENGINE_FAIL") == L"engine")
        return nullptr;
    log(std::string("engine ") + properties->assetsPath + " " + properties->icuDataPath + " " +
        properties->libraryPath);
    for (int i = 0; i < properties->argumentCount; ++i)
        log("argument " + hex(properties->arguments[i]));
    return new NorvaEngine;
}

void NorvaEngineDestroy(NorvaEngineRef engine) {
    delete engine;
}

void NorvaEngineReloadSystemFonts(NorvaEngineRef) {
    log("fonts reloaded");
}

void NorvaEngineSetNextFrameCallback(NorvaEngineRef engine, NorvaFrameCallback callback,
                                     void *userData) {
    log("frame callback set");
    engine->callback = callback;
    engine->userData = userData;
}

NorvaPluginRegistrarRef NorvaEngineGetRegistrarForPlugin(NorvaEngineRef, const char *name) {
    log(std::string("plugin ") + name);
    return &registrar;
}

// Returns a controller even when the engine is null or the view is to fail; the lack shows in
// NorvaViewControllerGetView, which then returns null.
NorvaViewControllerRef NorvaViewControllerCreate(int width, int height, NorvaEngineRef engine) {
    log("controller " + std::to_string(width) + "x" + std::to_string(height));
    auto *controller = new NorvaViewController;
    controller->engine = engine;
    if (engine && environment(L"NORVA_TEST_ENGINE_FAIL") != L"view")
        controller->view.window = createView(width, height, engine);
    return controller;
}

void NorvaViewControllerDestroy(NorvaViewControllerRef controller) {
    log("controller destroyed");
    if (controller->view.window)
        DestroyWindow(controller->view.window);
    // The controller owns the engine it was created with, so an engine handed to a controller must
    // not go to NorvaEngineDestroy as well. Deleting null is allowed, which covers a run without
    // an engine.
    delete controller->engine;
    delete controller;
}

NorvaEngineRef NorvaViewControllerGetEngine(NorvaViewControllerRef controller) {
    return controller->engine;
}

NorvaViewRef NorvaViewControllerGetView(NorvaViewControllerRef controller) {
    return controller->view.window ? &controller->view : nullptr;
}

void NorvaViewControllerForceRedraw(NorvaViewControllerRef controller) {
    log("redraw");
    // Posted, so the frame is drawn once the host's message loop runs, after this call has
    // returned.
    PostMessageW(controller->view.window, kDrawFrame, 0, 0);
}

bool NorvaViewControllerHandleTopLevelWindowProc(NorvaViewControllerRef,
                                                 const NorvaWindowMessage *message,
                                                 intptr_t *result) {
    if (message->message == WM_SHOWWINDOW && message->wparam)
        log("top-level shown");
    const std::wstring claimed = environment(L"NORVA_TEST_ENGINE_CLAIM");
    // Base 0 lets the number be written in decimal or, with 0x, in hex: 16 and 0x10 both name
    // WM_CLOSE. Without a claim all messages go back to the host.
    if (claimed.empty() || message->message != std::wcstoul(claimed.c_str(), nullptr, 0))
        return false;
    log("claimed " + std::to_string(message->message));
    *result = 0;
    return true;
}

NorvaNativeWindow NorvaViewGetNativeWindow(NorvaViewRef view) {
    return view->window;
}

uint32_t NorvaDesktopGetDpiForMonitor(NorvaNativeMonitor monitor) {
    // The host asks right before it creates its window.
    static HHOOK hook = SetWindowsHookExW(WH_CBT, creationHook, nullptr, GetCurrentThreadId());
    (void)hook;
    UINT dpiX = 96;
    UINT dpiY = 96;
    // If the monitor cannot be asked, 96 is reported, a scale of 1.
    if (GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK)
        dpiX = 96;
    log("dpi " + std::to_string(dpiX));
    return dpiX;
}

} // extern "C"
