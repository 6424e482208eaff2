#pragma once

// The embedding interface between the host program and its UI engine. The engine is a shared
// library that exports exactly these C functions; nothing else of it is visible to the host.
// Native handles are HWND / HMONITOR on Windows and QWidget * / QScreen * on Linux, where a
// "message" is a QEvent offered to the engine as (event type, the QEvent's address, 0).

#include <stdbool.h>
#include <stdint.h>

#ifdef _WIN32
#ifdef NORVA_ENGINE_BUILDING
#define NORVA_ENGINE_EXPORT __declspec(dllexport)
#else
#define NORVA_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define NORVA_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NorvaEngine *NorvaEngineRef;
typedef struct NorvaViewController *NorvaViewControllerRef;
typedef struct NorvaView *NorvaViewRef;
typedef struct NorvaPluginRegistrar *NorvaPluginRegistrarRef;
typedef void *NorvaNativeWindow;
typedef void *NorvaNativeMonitor;

// Paths may be relative: the engine resolves them against the executable's folder.
typedef struct {
    const char *assetsPath;
    const char *icuDataPath;
    const char *libraryPath;
    int argumentCount;
    const char **arguments; // UTF-8, without the program name
} NorvaEngineProperties;

typedef struct {
    NorvaNativeWindow window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
} NorvaWindowMessage;

typedef void (*NorvaFrameCallback)(void *userData);

// Null when the engine cannot start (for example its application library does not load).
NORVA_ENGINE_EXPORT NorvaEngineRef NorvaEngineCreate(const NorvaEngineProperties *properties);
// Only for an engine that was never handed to a view controller.
NORVA_ENGINE_EXPORT void NorvaEngineDestroy(NorvaEngineRef engine);
NORVA_ENGINE_EXPORT void NorvaEngineReloadSystemFonts(NorvaEngineRef engine);
// Calls back once, after the next frame has been drawn.
NORVA_ENGINE_EXPORT void
NorvaEngineSetNextFrameCallback(NorvaEngineRef engine, NorvaFrameCallback callback, void *userData);
NORVA_ENGINE_EXPORT NorvaPluginRegistrarRef
NorvaEngineGetRegistrarForPlugin(NorvaEngineRef engine, const char *pluginName);

// Takes ownership of the engine; destroying the controller shuts the engine and its view down.
// The controller may come back without an engine or a view when either failed to start.
NORVA_ENGINE_EXPORT NorvaViewControllerRef NorvaViewControllerCreate(int width, int height,
                                                                     NorvaEngineRef engine);
NORVA_ENGINE_EXPORT void NorvaViewControllerDestroy(NorvaViewControllerRef controller);
NORVA_ENGINE_EXPORT NorvaEngineRef NorvaViewControllerGetEngine(NorvaViewControllerRef controller);
NORVA_ENGINE_EXPORT NorvaViewRef NorvaViewControllerGetView(NorvaViewControllerRef controller);
NORVA_ENGINE_EXPORT void NorvaViewControllerForceRedraw(NorvaViewControllerRef controller);
// Offers a top-level window message to the engine first; true (with *result set) when the
// engine answered it and the host must not handle it any further.
NORVA_ENGINE_EXPORT bool
NorvaViewControllerHandleTopLevelWindowProc(NorvaViewControllerRef controller,
                                            const NorvaWindowMessage *message, intptr_t *result);

NORVA_ENGINE_EXPORT NorvaNativeWindow NorvaViewGetNativeWindow(NorvaViewRef view);

NORVA_ENGINE_EXPORT uint32_t NorvaDesktopGetDpiForMonitor(NorvaNativeMonitor monitor);

#ifdef __cplusplus
}
#endif
