#pragma once

#include "norva_engine.h"

#include <QString>

// The engine's entry points, resolved from the application library "app.so" in the data
// folder beside the executable.
struct EngineApi {
    decltype(&NorvaEngineCreate) engineCreate;
    decltype(&NorvaEngineDestroy) engineDestroy;
    decltype(&NorvaEngineReloadSystemFonts) engineReloadSystemFonts;
    decltype(&NorvaEngineSetNextFrameCallback) engineSetNextFrameCallback;
    decltype(&NorvaEngineGetRegistrarForPlugin) engineGetRegistrarForPlugin;
    decltype(&NorvaViewControllerCreate) viewControllerCreate;
    decltype(&NorvaViewControllerDestroy) viewControllerDestroy;
    decltype(&NorvaViewControllerGetEngine) viewControllerGetEngine;
    decltype(&NorvaViewControllerGetView) viewControllerGetView;
    decltype(&NorvaViewControllerForceRedraw) viewControllerForceRedraw;
    decltype(&NorvaViewControllerHandleTopLevelWindowProc) viewControllerHandleTopLevelWindowProc;
    decltype(&NorvaViewGetNativeWindow) viewGetNativeWindow;
    decltype(&NorvaDesktopGetDpiForMonitor) desktopGetDpiForMonitor;
};

class EngineLibrary {
public:
    // Loads dataFolder/app.so once for the process; on failure returns false with the reason.
    static bool load(const QString &dataFolder, QString *error);
    // Valid after a successful load, for the rest of the process.
    static const EngineApi &api();
};
