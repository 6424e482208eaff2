// The host program on Windows: one instance per session, a console under a debugger, COM,
// the bundle in "data" and the engine's window with its message loop.
#include "engine_window.h"
#include "entry_utils.h"

#include <windows.h>

#include <objbase.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int) {
    HANDLE guard = CreateMutexW(nullptr, FALSE, L"Local\\norva_desk_single_instance");
    if (guard && GetLastError() == ERROR_ALREADY_EXISTS) {
        HWND running = FindWindowW(kHostWindowClassName, nullptr);
        if (running) {
            if (IsIconic(running))
                ShowWindow(running, SW_RESTORE);
            BringWindowToTop(running);
            SetForegroundWindow(running);
        }
        CloseHandle(guard);
        return 0;
    }
    // Without a guard (no mutex) the program runs on; the first instance keeps its handle.

    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineBundle bundle{"data\\assets", "data\\icudtl.dat", "data\\app.so", CollectArguments()};
    auto *window = new EngineWindow(bundle);
    if (!window->Create(L"norva_desk", {10, 10}, {1280, 720})) {
        delete window;
        return 1;
    }
    window->SetQuitWhenClosed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    delete window;
    return 0;
}
