#pragma once

#include "norva_engine.h"
#include "win32_window.h"

#include <string>
#include <vector>

// What the host tells the engine about the application bundle.
struct EngineBundle {
    std::string assetsPath;
    std::string icuDataPath;
    std::string libraryPath;
    std::vector<std::string> arguments; // UTF-8, without the program name
};

// The top-level window that embeds the engine's view and offers it every message first.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const EngineBundle &bundle);
    ~EngineWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    void DestroyController();

    EngineBundle bundle_;
    NorvaViewControllerRef controller_ = nullptr;
};
